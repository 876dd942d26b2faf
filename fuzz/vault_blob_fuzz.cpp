// The vault's secret as the vault hands it back: UTF-16LE bytes, decoded and read as the shared record,
// the same two steps the vault loader takes. Bytes that decode must encode back to themselves.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/shared_record.h"
#include "shared-signin/src/utf16le.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto text = zv::signin::utf16le_to_utf8(bytes);
  if (!text) return 0;
  auto blob = zv::signin::utf8_to_utf16le(*text);
  if (!blob || *blob != bytes) __builtin_trap();
  (void)zv::signin::SharedRecord::from_json(*text);
  zv::signin::secure_wipe(*text);
  zv::signin::secure_wipe(*blob);
  return 0;
}
