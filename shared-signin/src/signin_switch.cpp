#include "shared-signin/src/signin_switch.h"

#include <cstdlib>
#include <string_view>

#include "text/utf8.h"
#include "text/white_space.h"

namespace zv::signin {

bool shared_signin_enabled() {
  const char* value = std::getenv("ZELVI_SHARED_SIGNIN");
  if (value == nullptr || !text::utf8::is_valid(value)) return true;
  return text::trim_white_space(value) != "0";
}

}  // namespace zv::signin
