#include "src/main/page_script.h"

#include "framework/text_marks.h"
#include "manifest/platform_hosts.h"
#include "src/main/script_literal.h"

namespace zv::shell {

// scripts/bridge.js, embedded by the build.
std::string_view bridge_source();

const std::string& bridge_script() {
  static const std::string script =
      fw::fill_marks(bridge_source(), {{"ZV_MAKER_DOMAIN", quote_script_string(hosts::maker_domain())}});
  return script;
}

std::string main_window_script(std::string_view start_address, std::string_view boot_lang) {
  return "window.__ZV_PANEL_URL=" + quote_script_string(start_address) + ";\n" +
         "window.__ZV_BOOT_LANG=" + quote_script_string(boot_lang) + ";\n" + bridge_script();
}

std::string further_window_script(std::string_view panel_address) {
  return "window.__ZV_PANEL_URL=" + quote_script_string(panel_address) + ";\n" + bridge_script();
}

}  // namespace zv::shell
