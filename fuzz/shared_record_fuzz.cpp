// The shared sign-in record's reader on any text, as found in the vault or written by another
// application. A record it reads must be written and read back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/shared_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)zv::signin::valid_token_chars(text);
  const auto record = zv::signin::SharedRecord::from_json(text);
  if (!record) return 0;
  std::string written = record->to_json();
  const auto again = zv::signin::SharedRecord::from_json(written);
  if (!again || !(*again == *record)) __builtin_trap();
  zv::signin::secure_wipe(written);
  return 0;
}
