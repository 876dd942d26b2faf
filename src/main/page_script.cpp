#include "src/main/page_script.h"

#include "src/main/script_literal.h"

namespace zv::shell {

std::string main_window_script(std::string_view start_address, std::string_view boot_lang) {
  return "window.__ZV_PANEL_URL=" + quote_script_string(start_address) + ";\n" +
         "window.__ZV_BOOT_LANG=" + quote_script_string(boot_lang) + ";\n";
}

}  // namespace zv::shell
