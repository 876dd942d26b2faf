#pragma once
// Why a sign-in command, job or sign-out everywhere failed, and the short code text by which each failure
// reaches the page and the log. The failure stays this value until a command answers or a line is written.
#include <ostream>
#include <string_view>

#include "shared-signin/src/net/net_error.h"

namespace zv::signin {

// Every failure of the subsystem; there is no other.
enum class SigninFailure {
  No,           // "no": not the application's own page
  Worker,       // "worker": the job ended without a result
  Busy,         // "busy": the device lock was not taken (time-out or file-system error)
  BadToken,     // "bad-token": the access token is blank
  BadTicket,    // "bad-ticket": the one-time ticket is blank
  Refused,      // "refused": the sign-in API refused the credential (401 or 403)
  Unavailable,  // "unavailable": the sign-in API could not be reached or failed
  BadReply,     // "bad-reply": the sign-in API's answer could not be read
  NoVault,      // "no-vault": the record was not built or not stored; for sign-out: not read or not cleared
};

// The failure's code text.
std::string_view code_text(SigninFailure failure) noexcept;
inline std::ostream& operator<<(std::ostream& out, SigninFailure failure) {
  return out << code_text(failure);
}

// The one table from a request's failure to a sign-in failure, the same in every job and for every request:
// refused -> Refused, unavailable -> Unavailable, bad reply -> BadReply.
SigninFailure failure_from(NetError error) noexcept;

}  // namespace zv::signin
