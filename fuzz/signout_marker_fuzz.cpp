// The sign-out marker's text, as any application (or anyone who can write the sign-in directory) left
// it. A stamp it reads must be the one written for it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared-signin/src/signout_marker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int64_t stamp = zv::signin::parse_signed_out_at(text);
  if (zv::signin::parse_signed_out_at(std::to_string(stamp) + "\n") != stamp) __builtin_trap();
  return 0;
}
