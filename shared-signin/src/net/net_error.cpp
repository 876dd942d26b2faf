#include "shared-signin/src/net/net_error.h"

namespace zv::signin {

std::optional<NetError> status_error(long status) noexcept {
  if (status == 401 || status == 403) return NetError::Refused;
  if (status < 200 || status > 299) return NetError::Unavailable;
  return std::nullopt;
}

std::string_view net_error_name(NetError error) noexcept {
  switch (error) {
    case NetError::Refused: return "refused";
    case NetError::Unavailable: return "unavailable";
    case NetError::BadReply: return "bad-reply";
  }
  return "unavailable";
}

}  // namespace zv::signin
