#include "framework/bridge/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zv::fw {

void fill_random(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::fputs("the system's random source failed\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace zv::fw
