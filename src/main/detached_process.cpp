#include "src/main/detached_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "src/main/fatal.h"

namespace zv::shell {
namespace {

struct Registration {
  pid_t pid;
  int pidfd;
};

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// One thread that sleeps in poll() on a process file descriptor of every child handed to it and reaps
// each the moment it ends. New children reach it through a pipe, so handing one over never takes a lock.
class Reaper {
 public:
  static Reaper& instance() {
    static Reaper reaper;
    return reaper;
  }

  void add(pid_t pid) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
      // No process file descriptor (an old kernel, or none left): a thread of its own waits for it.
      start_thread([pid] { reap(pid); });
      return;
    }
    const Registration registration{pid, pidfd};
    // Smaller than PIPE_BUF, so written whole and read whole.
    while (::write(incoming_[1], &registration, sizeof registration) < 0) {
      if (errno != EINTR) fatal("cannot hand a child process to the reaper");
    }
  }

 private:
  Reaper() {
    if (::pipe2(incoming_, O_CLOEXEC) != 0) fatal("cannot create the child reaper's pipe");
    start_thread([this] { run(); });
  }

  template <typename Body>
  static void start_thread(Body body) {
    try {
      std::thread(std::move(body)).detach();
    } catch (const std::system_error&) {
      fatal("failed to spawn thread");
    }
  }

  [[noreturn]] void run() {
    std::vector<pollfd> watched{{incoming_[0], POLLIN, 0}};
    std::vector<pid_t> pids{-1};  // beside `watched`; the pipe has none
    for (;;) {
      if (::poll(watched.data(), watched.size(), -1) < 0) continue;  // EINTR; nothing else can fail here
      for (std::size_t i = watched.size(); i-- > 1;) {
        if (watched[i].revents == 0) continue;
        reap(pids[i]);
        ::close(watched[i].fd);
        watched[i] = watched.back();
        watched.pop_back();
        pids[i] = pids.back();
        pids.pop_back();
      }
      if (watched[0].revents & POLLIN) {
        Registration batch[64];
        const ssize_t n = ::read(incoming_[0], batch, sizeof batch);
        for (ssize_t k = 0; n > 0 && k < n / static_cast<ssize_t>(sizeof(Registration)); ++k) {
          watched.push_back({batch[k].pidfd, POLLIN, 0});
          pids.push_back(batch[k].pid);
        }
      }
    }
  }

  int incoming_[2] = {-1, -1};
};

}  // namespace

void reap_when_done(pid_t pid) { Reaper::instance().add(pid); }

std::expected<pid_t, std::string> spawn_detached(const std::string& program,
                                                 const std::vector<std::string>& arguments,
                                                 ChildStreams streams) {
  auto pid = start_child(program, arguments, streams);
  if (pid) reap_when_done(*pid);
  return pid;
}

}  // namespace zv::shell
