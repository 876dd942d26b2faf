#pragma once
// The initialization scripts that the shell gives its windows' pages: one or two assignment lines, then
// the bridge script (scripts/bridge.js: the desktop bridge and the launcher guard).
#include <string>
#include <string_view>

namespace zv::shell {

// The bridge script as the pages get it, the maker's domain of this build written in.
const std::string& bridge_script();

// The main window's script: the start address and the boot language as page globals, then the bridge.
std::string main_window_script(std::string_view start_address, std::string_view boot_lang);

// A further window's script: its panel address as a page global, then the bridge.
std::string further_window_script(std::string_view panel_address);

}  // namespace zv::shell
