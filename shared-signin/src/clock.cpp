#include "shared-signin/src/clock.h"

#include <time.h>

namespace zv::signin {

std::int64_t now_file_time() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Normalised so that tv_nsec is in [0, 1e9) even for times before 1970.
  return kUnixEpochFileTime + static_cast<std::int64_t>(ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100;
}

std::int64_t file_time_to_unix_ms(std::int64_t file_time) noexcept {
  if (file_time < kUnixEpochFileTime) return 0;
  return (file_time - kUnixEpochFileTime) / 10'000;
}

std::int64_t now_ms() noexcept { return file_time_to_unix_ms(now_file_time()); }

}  // namespace zv::signin
