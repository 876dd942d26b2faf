#include "shared-signin/src/signin_switch.h"

#include <cstdlib>
#include <string_view>

#include "shared-signin/src/unicode_text.h"

namespace zv::signin {

bool shared_signin_enabled() {
  const char* value = std::getenv("ZELVI_SHARED_SIGNIN");
  if (value == nullptr || !valid_utf8(value)) return true;
  return trim_white_space(value) != "0";
}

}  // namespace zv::signin
