#pragma once
// Children that cannot outlive the test process that started them, not even when it is killed with
// SIGKILL (ctest's time-out does that, and then runs no destructor and no clean-up of ours): the kernel
// sends each of them SIGKILL when its parent ends (PR_SET_PDEATHSIG).
//
// The kernel sends that signal when the *thread* that forked the child ends, not the process. So a child
// is always forked by a thread that lasts as long as the process: the main thread when it is the caller,
// else one spawner thread that is started on first use and never ends. A test may therefore start children
// from any thread, short-lived ones too.
#include <sys/types.h>

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {

// What becomes of the child's file descriptors before its program runs, applied in the order given (as
// posix_spawn's file actions are).
class FileActions {
 public:
  struct Action {
    enum class Kind { Open, Dup2, Close } kind;
    int fd;      // the descriptor the action makes or closes
    int source;  // dup2: the descriptor copied to `fd`
    std::string path;
    int flags;
    mode_t mode;
  };

  // `fd` becomes `path` opened with `flags` and `mode`.
  FileActions& open(int fd, std::string path, int flags, mode_t mode = 0);
  // `fd` becomes a copy of `source`; when they are the same, `source` is only kept open across exec.
  FileActions& dup2(int source, int fd);
  FileActions& close(int fd);

  const std::vector<Action>& actions() const { return actions_; }

 private:
  std::vector<Action> actions_;
};

// Runs `body` in a forked child bound to this process; the child ends with _exit(body()) and never returns
// to the caller's code. In a process that runs threads the body may call only async-signal-safe functions
// (a lock another thread held at the fork stays held in the child). The child's id, or -1 when fork
// failed.
pid_t fork_bound(const std::function<int()>& body);

// Starts the program argv[0] (looked up on this process's PATH when it holds no '/', as execvp does) with
// these arguments, after `actions`, with `env` as its whole environment, or this process's own when none
// is given. The error is the operating system's text when the program cannot be started (nothing is left
// running then).
std::expected<pid_t, std::string> spawn_bound(
    const std::vector<std::string>& argv, const FileActions& actions = {},
    const std::optional<std::vector<std::string>>& env = std::nullopt);

// Starts the program as spawn_bound does and waits for it: its exit code, or -1 when it did not exit
// normally.
std::expected<int, std::string> run_bound(const std::vector<std::string>& argv,
                                          const FileActions& actions = {},
                                          const std::optional<std::vector<std::string>>& env = std::nullopt);

}  // namespace zv::test
