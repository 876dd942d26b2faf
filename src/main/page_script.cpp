#include "src/main/page_script.h"

#include "framework/text_marks.h"
#include "manifest/platform_hosts.h"
#include "src/main/script_literal.h"

namespace zv::shell {

// scripts/bridge.js and the assignment lines in front of it (scripts/*_window_globals.js), embedded by
// the build.
std::string_view bridge_source();
std::string_view main_window_globals();
std::string_view further_window_globals();

const std::string& bridge_script() {
  static const std::string script =
      fw::fill_marks(bridge_source(), {{"ZV_MAKER_DOMAIN", quote_script_string(hosts::maker_domain())}});
  return script;
}

std::string main_window_script(std::string_view start_address, std::string_view boot_lang) {
  return fw::fill_marks(main_window_globals(), {{"PANEL_URL", quote_script_string(start_address)},
                                                {"BOOT_LANG", quote_script_string(boot_lang)}}) +
         bridge_script();
}

std::string further_window_script(std::string_view panel_address) {
  return fw::fill_marks(further_window_globals(), {{"PANEL_URL", quote_script_string(panel_address)}}) +
         bridge_script();
}

}  // namespace zv::shell
