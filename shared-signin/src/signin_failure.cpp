#include "shared-signin/src/signin_failure.h"

namespace zv::signin {

std::string_view SigninFailure::code_text() const noexcept {
  switch (kind) {
    case Kind::Busy: return kCodeBusy;
    case Kind::Refused: return kCodeRefused;
    case Kind::NoVault: return kCodeNoVault;
    case Kind::Text: return text;
  }
  return text;
}

SigninFailure failure_from(NetError error) noexcept {
  switch (error) {
    case NetError::refused: return SigninFailure::refused();
    case NetError::unavailable: return SigninFailure::code(kCodeUnavailable);
    case NetError::bad_reply: return SigninFailure::code(kCodeBadReply);
  }
  return SigninFailure::code(kCodeUnavailable);
}

}  // namespace zv::signin
