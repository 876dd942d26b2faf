#include "shared-signin/src/signin_log.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zv::signin {
namespace {

constexpr std::string_view kPrefix = "[zelvi-signin] ";

// Writing to a closed pipe must not end the process: SIGPIPE is held back on this thread for the write
// and a SIGPIPE that the write itself raised is taken away again.
void write_line(std::string_view line) noexcept {
  sigset_t pipe_only, previous, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;

  bool broken_pipe = false;
  while (!line.empty()) {
    const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      broken_pipe = written < 0 && errno == EPIPE;
      break;
    }
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  if (broken_pipe && !already_pending) {
    const timespec no_wait{};
    sigtimedwait(&pipe_only, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void signin_log(std::string_view message) noexcept {
  try {
    std::string line;
    line.reserve(kPrefix.size() + message.size() + 1);
    line.append(kPrefix).append(message).push_back('\n');
    write_line(line);  // one write, so lines of several threads do not mix
  } catch (...) {
    // Out of memory: the line is dropped.
  }
}

}  // namespace zv::signin
