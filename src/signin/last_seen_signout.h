#pragma once
// The stamp (Unix milliseconds, as in the sign-out marker) of the last sign-out everywhere that this
// process has already handled. Written by the start-up resumption, by the forget-here command and by the
// sign-out check when it acts; read by the check. Every access is sequentially consistent and no lock
// guards it: a check and a writer that meet on the same new stamp may both act, which only repeats the
// clearing and the navigation.
#include <atomic>
#include <cstdint>

namespace zv::shell {

inline std::atomic<std::int64_t> last_seen_signout{0};

}  // namespace zv::shell
