#include "shared-signin/src/signin_failure.h"

namespace zv::signin {

std::string_view code_text(SigninFailure failure) noexcept {
  switch (failure) {
    case SigninFailure::No: return "no";
    case SigninFailure::Worker: return "worker";
    case SigninFailure::Busy: return "busy";
    case SigninFailure::BadToken: return "bad-token";
    case SigninFailure::BadTicket: return "bad-ticket";
    case SigninFailure::Refused: return "refused";
    case SigninFailure::Unavailable: return "unavailable";
    case SigninFailure::BadReply: return "bad-reply";
    case SigninFailure::NoVault: return "no-vault";
  }
  return "unavailable";
}

SigninFailure failure_from(NetError error) noexcept {
  switch (error) {
    case NetError::Refused: return SigninFailure::Refused;
    case NetError::Unavailable: return SigninFailure::Unavailable;
    case NetError::BadReply: return SigninFailure::BadReply;
  }
  return SigninFailure::Unavailable;
}

}  // namespace zv::signin
