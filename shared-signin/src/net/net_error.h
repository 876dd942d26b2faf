#pragma once
// Why a request to the sign-in API did not give its result. Callers map each kind to their own code texts.
#include <optional>
#include <string_view>

namespace zv::signin {

enum class NetError {
  // The reply's status was 401 or 403.
  Refused,
  // The request did not complete (connection, name resolution, TLS, no reply head in time, a header value
  // that cannot be sent), or the status was outside 200..299 and neither 401 nor 403.
  Unavailable,
  // A 2xx reply whose body was not read in time, is not JSON, or lacks a member the request needs.
  BadReply,
};

// What a reply's status alone says: refused for 401 or 403, unavailable for any other status outside
// 200..299, nothing for a 2xx.
std::optional<NetError> status_error(long status) noexcept;

// "refused", "unavailable" or "bad-reply"; for tests and diagnostics, never shown to a person.
std::string_view net_error_name(NetError error) noexcept;

}  // namespace zv::signin
