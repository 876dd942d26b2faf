// The updater's decoder of the installer's base64 chunks, on any text a page may send. What it decodes,
// written again as standard base64, decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/bridge/base64.h"
#include "src/main/update_base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = zv::shell::decode_base64(text);
  if (!bytes) return 0;
  const auto again = zv::shell::decode_base64(zv::fw::encode_base64(*bytes));
  if (!again || *again != *bytes) __builtin_trap();
  return 0;
}
