#pragma once
// The language the installer ran in, read from its registry value through the `reg` program.
#include <optional>
#include <string>
#include <string_view>

namespace zv::shell {

struct BootLanguageSource {
  std::string product_name;              // empty when the configuration sets none
  std::optional<std::string> publisher;  // none in this build
  std::string identifier;                // "io.zelvi.desktop.velto": its second component stands in
};

// "fa", "en", "ar" or the empty text. Runs `reg query HKCU\Software\<publisher>\<product> /v "Installer
// Language"` for each publisher candidate until one prints a decimal language id.
std::string probe_boot_language(const BootLanguageSource& source);

// The language a `reg query` standard output names: its last white-space separated piece as an
// unsigned 32-bit decimal number, mapped by primary language. Nothing when the output holds no such number
// (so the next candidate is tried).
std::optional<std::string> boot_language_from_reg_output(std::string_view standard_output);

}  // namespace zv::shell
