#include "src/main/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace zv::shell {

void keep_standard_streams_open() noexcept {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    // Not close-on-exec: a child started with the shell's own streams gets them too.
    int null;
    do {
      null = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    } while (null < 0 && errno == EINTR);
    if (null < 0) return;  // no /dev/null: nothing better can be done here
    if (null != stream) {
      // The lowest free number is the stream's, since those before it are open by now; kept exact anyway.
      ::dup2(null, stream);
      ::close(null);
    }
  }
}

}  // namespace zv::shell
