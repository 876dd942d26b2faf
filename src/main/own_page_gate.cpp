#include "src/main/own_page_gate.h"

#include "src/main/panel_address.h"

namespace zv::shell {

bool is_own_page(const fw::WindowHandle& window) {
  const auto address = window.url();
  return is_own_page_at(window.label(), address ? std::optional<std::string_view>(*address) : std::nullopt);
}

bool is_own_page(const fw::CallingWebview& caller) {
  // The framework reads an address it cannot know as empty, which no rule admits.
  return is_own_page_at(caller.label, caller.address);
}

}  // namespace zv::shell
