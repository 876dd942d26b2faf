#pragma once
// Continuing the shared sign-in when the application starts: the stored refresh token is renewed, the
// record rewritten with the new one, and the new access token spent on a one-time ticket that the main
// window takes to the platform's hand-off address.
#include <string>
#include <string_view>

namespace zv::shell {

// Why a start has no hand-off; logged, never shown to the page.
enum class StartupReason { NoRecord, Refused, Offline, Busy, NoVault };

std::string_view startup_reason_text(StartupReason reason) noexcept;

// The main window's first address: the hand-off address with a fresh ticket and the return path of
// `start_address`, or a copy of `start_address` when the session cannot be resumed. Runs on the main
// thread before the main window exists, blocks for up to the lock wait and two requests, never fails,
// and writes exactly one log line. With the shared sign-in on, it first records the sign-out marker's
// stamp in `last_seen_signout`, so that only a later sign-out reaches the watchers.
std::string resume_shared_session(std::string_view start_address);

}  // namespace zv::shell
