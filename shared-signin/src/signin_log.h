#pragma once
// The sign-in subsystem's one log line: "[zelvi-signin] " + message + line feed on standard error. No
// file, level, time stamp or process id. Best effort: a line that cannot be written is dropped. Never
// pass a token, ticket, refresh token, user id or the record.
#include <string_view>

namespace zv::signin {

void signin_log(std::string_view message) noexcept;

}  // namespace zv::signin
