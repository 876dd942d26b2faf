#pragma once
// Runs a piece of a test in a forked child process. The child ends with _exit, so it never runs the
// parent's test framework or destructors; an alarm ends a child that hangs. A process that already runs
// threads starts a program instead (spawn_program): after a fork only the forking thread goes on, and a
// lock that another thread held (the allocator's, GDBus's) would stay held in the child. Both kinds of
// child end with the test process, even when it is killed (tests/support/bound_child.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/bound_child.h"

namespace zv::signin::testing {

// Starts `body` in a child; its return value is the child's exit code.
inline pid_t fork_child(const std::function<int()>& body, unsigned alarm_seconds = 60) {
  return test::fork_bound([&] {
    ::alarm(alarm_seconds);
    return body();
  });
}

// Starts the program argv[0] with these arguments and this process's environment; -1 when it cannot.
inline pid_t spawn_program(const std::vector<std::string>& argv) {
  return test::spawn_bound(argv).value_or(-1);
}

// The child's exit code, -signal when a signal ended it, or -1000 when it did not end in time (it is then
// killed).
inline int wait_child(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return -WTERMSIG(status);
    }
    if (done < 0) return -1001;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A one-shot gate between processes: children wait() until the parent open()s it. A started program
// waits on read_fd() until it reads end of file; the write end is never passed on to a program.
class StartGate {
 public:
  StartGate() {
    [[maybe_unused]] int ok = ::pipe(fds_);
    ::fcntl(fds_[1], F_SETFD, FD_CLOEXEC);
  }
  int read_fd() const { return fds_[0]; }
  ~StartGate() { close_all(); }
  void wait() {  // in a child
    ::close(fds_[1]);
    char c;
    [[maybe_unused]] auto got = ::read(fds_[0], &c, 1);  // returns 0 once the parent closes its end
  }
  void open() { close_all(); }  // in the parent, after all children are forked

 private:
  void close_all() {
    for (int& fd : fds_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
  int fds_[2] = {-1, -1};
};

}  // namespace zv::signin::testing
