#include "tests/support/bound_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace zv::test {
namespace {

struct Forked {
  pid_t pid;
  int error;  // errno of a failed fork
};

// Forks on the calling thread. The child is bound to this process before it runs anything: if the parent
// already ended before the binding took, no signal would ever come, so the child ends at once instead.
Forked fork_here(const std::function<int()>& body) {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return {pid, pid < 0 ? errno : 0};
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  ::_exit(body());
}

// The thread that forks for callers other than the main thread. It is never destroyed and never ends, so
// the children it forks are bound to the process's life and not to a caller's thread.
class Spawner {
 public:
  static Spawner& instance() {
    static Spawner* const spawner = new Spawner();
    return *spawner;
  }

  Forked fork_for(const std::function<int()>& body) {
    const std::lock_guard one_at_a_time(calls_);
    std::unique_lock lock(mutex_);
    job_ = &body;
    changed_.notify_all();
    changed_.wait(lock, [this] { return job_ == nullptr; });
    return result_;
  }

 private:
  Spawner() {
    std::thread([this] { run(); }).detach();
  }

  [[noreturn]] void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return job_ != nullptr; });
      result_ = fork_here(*job_);  // the child never touches the lock it inherits held
      job_ = nullptr;
      changed_.notify_all();
    }
  }

  std::mutex calls_, mutex_;
  std::condition_variable changed_;
  const std::function<int()>* job_ = nullptr;
  Forked result_{-1, 0};
};

Forked fork_on_lasting_thread(const std::function<int()>& body) {
  return ::gettid() == ::getpid() ? fork_here(body) : Spawner::instance().fork_for(body);
}

std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (const auto& text : texts) out.push_back(const_cast<char*>(text.c_str()));
  out.push_back(nullptr);
  return out;
}

// Where execvp would look for `name`, in its order.
std::vector<std::string> candidates_for(const std::string& name) {
  if (name.find('/') != std::string::npos) return {name};
  const char* path = std::getenv("PATH");
  const std::string dirs = path && *path ? path : "/bin:/usr/bin";
  std::vector<std::string> out;
  for (std::size_t start = 0;;) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out.push_back((dir.empty() ? std::string(".") : dir) + "/" + name);
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

}  // namespace

FileActions& FileActions::open(int fd, std::string path, int flags, mode_t mode) {
  actions_.push_back({Action::Kind::Open, fd, -1, std::move(path), flags, mode});
  return *this;
}

FileActions& FileActions::dup2(int source, int fd) {
  actions_.push_back({Action::Kind::Dup2, fd, source, {}, 0, 0});
  return *this;
}

FileActions& FileActions::close(int fd) {
  actions_.push_back({Action::Kind::Close, fd, -1, {}, 0, 0});
  return *this;
}

pid_t fork_bound(const std::function<int()>& body) {
  const Forked forked = fork_on_lasting_thread(body);
  errno = forked.error;
  return forked.pid;
}

std::expected<pid_t, std::string> spawn_bound(const std::vector<std::string>& argv,
                                              const FileActions& actions,
                                              const std::optional<std::vector<std::string>>& env) {
  if (argv.empty()) return std::unexpected(std::strerror(EINVAL));
  // Everything the child needs is made here: after a fork in a process that runs threads, the child may
  // not allocate.
  const std::vector<std::string> candidates = candidates_for(argv[0]);
  std::vector<const char*> paths;
  for (const auto& candidate : candidates) paths.push_back(candidate.c_str());
  std::vector<char*> child_argv = c_strings(argv);
  std::vector<char*> child_env_storage = env ? c_strings(*env) : std::vector<char*>{};
  char* const* child_env = env ? child_env_storage.data() : environ;

  // The child reports why its program could not run through this pipe; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(std::strerror(errno));
  const auto body = [&]() -> int {
    const auto fail = [&](int error) {
      [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
      return 127;
    };
    ::close(report[0]);
    for (const auto& action : actions.actions()) {
      using Kind = FileActions::Action::Kind;
      switch (action.kind) {
        case Kind::Open: {
          const int fd = ::open(action.path.c_str(), action.flags, action.mode);
          if (fd < 0) return fail(errno);
          if (fd != action.fd) {
            if (::dup2(fd, action.fd) < 0) return fail(errno);
            ::close(fd);
          }
          break;
        }
        case Kind::Dup2:
          if (action.source == action.fd) {
            const int flags = ::fcntl(action.fd, F_GETFD);
            if (flags < 0 || ::fcntl(action.fd, F_SETFD, flags & ~FD_CLOEXEC) < 0) return fail(errno);
          } else if (::dup2(action.source, action.fd) < 0) {
            return fail(errno);
          }
          break;
        case Kind::Close: ::close(action.fd); break;
      }
    }
    // As execvp: a directory that has no such program, or may not be searched, passes to the next one.
    bool denied = false;
    int error = ENOENT;
    for (const char* path : paths) {
      ::execve(path, child_argv.data(), child_env);
      error = errno;
      if (error == EACCES) denied = true;
      else if (error != ENOENT && error != ENOTDIR) break;
    }
    return fail(denied && (error == ENOENT || error == ENOTDIR) ? EACCES : error);
  };
  const Forked forked = fork_on_lasting_thread(body);
  ::close(report[1]);
  if (forked.pid < 0) {
    ::close(report[0]);
    return std::unexpected(std::strerror(forked.error));
  }
  int error = 0;
  ssize_t n;
  while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    while (::waitpid(forked.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(std::strerror(error));
  }
  return forked.pid;
}

std::expected<int, std::string> run_bound(const std::vector<std::string>& argv, const FileActions& actions,
                                          const std::optional<std::vector<std::string>>& env) {
  const auto pid = spawn_bound(argv, actions, env);
  if (!pid) return std::unexpected(pid.error());
  int status = 0;
  while (::waitpid(*pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(std::strerror(errno));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zv::test
