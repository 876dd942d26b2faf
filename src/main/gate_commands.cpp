#include "src/main/gate_commands.h"

#include "src/main/own_page_gate.h"

namespace zv::shell {

fw::InvokeResult gate_show(const fw::CallingWebview& caller) {
  if (!is_own_page(caller)) return std::unexpected(kGateRefused);
  if (auto shown = caller.window.show(); !shown) return std::unexpected(shown.error().message);
  return nullptr;
}

fw::InvokeResult app_ready(const fw::CallingWebview& caller) {
  if (!is_own_page(caller)) return std::unexpected(kReadyRefused);
  return nullptr;
}

}  // namespace zv::shell
