#pragma once
// Why a sign-in job or a sign-out everywhere failed, and the short code texts by which failures reach
// the page and the log.
#include <string>
#include <string_view>

#include "shared-signin/src/net/net_error.h"

namespace zv::signin {

// Every code text of the subsystem; there is no other.
inline constexpr std::string_view kCodeNo = "no";          // not the application's own page
inline constexpr std::string_view kCodeWorker = "worker";  // the job ended without a result
inline constexpr std::string_view kCodeBusy = "busy";
inline constexpr std::string_view kCodeBadToken = "bad-token";
inline constexpr std::string_view kCodeBadTicket = "bad-ticket";
inline constexpr std::string_view kCodeRefused = "refused";
inline constexpr std::string_view kCodeUnavailable = "unavailable";
inline constexpr std::string_view kCodeBadReply = "bad-reply";
inline constexpr std::string_view kCodeNoVault = "no-vault";

struct SigninFailure {
  enum class Kind {
    Busy,     // the device lock was not taken (time-out or file-system error)
    Refused,  // the sign-in API refused the credential (401 or 403)
    NoVault,  // the record was not built or not stored; for sign-out: the vault not read or not cleared
    Text,     // a fixed code text: "bad-token", "bad-ticket", "unavailable" or "bad-reply"
  };
  Kind kind;
  std::string_view text;  // only for Text; one of the constants above

  static SigninFailure busy() noexcept { return {Kind::Busy, {}}; }
  static SigninFailure refused() noexcept { return {Kind::Refused, {}}; }
  static SigninFailure no_vault() noexcept { return {Kind::NoVault, {}}; }
  static SigninFailure code(std::string_view fixed_text) noexcept { return {Kind::Text, fixed_text}; }

  std::string_view code_text() const noexcept;
};

// The one table from a request's failure to a sign-in failure, the same in every job and for every request:
// refused -> Refused, unavailable -> "unavailable", bad reply -> "bad-reply".
SigninFailure failure_from(NetError error) noexcept;

}  // namespace zv::signin
