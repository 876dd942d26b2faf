#pragma once
// The sign-in subsystem's clock: Unix milliseconds, derived from the system time read as a file time
// (100-nanosecond units since 1601-01-01 UTC), the unit the other desktop applications use.
#include <cstdint>

namespace zv::signin {

// File time of 1970-01-01 00:00 UTC.
inline constexpr std::int64_t kUnixEpochFileTime = 116444736000000000;

// The current system time (CLOCK_REALTIME) as a file time.
std::int64_t now_file_time() noexcept;

// Milliseconds since 1970 for a file time; 0 for any time before 1970.
std::int64_t file_time_to_unix_ms(std::int64_t file_time) noexcept;

// The current system time in Unix milliseconds; 0 while the clock is before 1970.
std::int64_t now_ms() noexcept;

}  // namespace zv::signin
