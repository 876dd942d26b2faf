#pragma once
// The initialization scripts that the shell gives its windows' pages.
#include <string>
#include <string_view>

namespace zv::shell {

// The main window's script: the start address and the boot language as page globals.
std::string main_window_script(std::string_view start_address, std::string_view boot_lang);

}  // namespace zv::shell
