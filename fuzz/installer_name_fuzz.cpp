// The updater's rule for the installer's file name, on any name a page may give. A name it accepts keeps
// the rule's promises: only ASCII letters, digits, ".", "-" and "_", no point at either end, at most 128
// bytes, one of the installer kinds, and the rule leaves it as it is.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/main/installer_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view given(reinterpret_cast<const char*>(data), size);
  (void)zv::shell::installer_kind(given);
  const auto name = zv::shell::installer_file_name(given);
  if (!name) return 0;
  if (name->empty() || name->size() > 128 || name->front() == '.' || name->back() == '.') __builtin_trap();
  for (const char c : *name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '-' || c == '_';
    if (!allowed) __builtin_trap();
  }
  if (!zv::shell::installer_kind(*name)) __builtin_trap();
  const auto again = zv::shell::installer_file_name(*name);
  if (!again || *again != *name) __builtin_trap();
  return 0;
}
