#include "shared-signin/src/net/net_error.h"

namespace zv::signin {

std::string_view net_error_name(NetError error) noexcept {
  switch (error) {
    case NetError::refused:
      return "refused";
    case NetError::unavailable:
      return "unavailable";
    case NetError::bad_reply:
      return "bad-reply";
  }
  return "unavailable";
}

}  // namespace zv::signin
