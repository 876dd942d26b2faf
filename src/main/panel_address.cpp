#include "src/main/panel_address.h"

#include "framework/url/url.h"
#include "manifest/platform_hosts.h"

namespace zv::shell {

// Both sides are compared as the parser gives them: lower-case scheme, processed lower-case host.
bool https_on_panel_host(const url::Url& address, const url::Url& panel) {
  return address.scheme == "https" && address.host.has_value() && panel.host.has_value() &&
         *address.host == *panel.host;
}

const std::string& panel_address() {
  // Never destroyed: detached tasks and threads may still read it while the process ends.
  static const std::string* const address =
      new std::string("https://" + std::string(hosts::app_host()) + "/app/velto?standalone=1&sv=1.0.0.8");
  return *address;
}

std::string start_address_for(std::optional<std::string_view> first_argument) {
  if (!first_argument) return panel_address();
  const auto argument = url::parse(*first_argument);
  const auto panel = url::parse(panel_address());
  if (!argument || !panel || !https_on_panel_host(*argument, *panel)) return panel_address();
  return std::string(*first_argument);
}

bool is_own_page_at(std::string_view webview_label, std::optional<std::string_view> current_address) {
  // Asked on every gated call: the panel address is parsed once. Never destroyed, as above.
  static const std::optional<url::Url>* const panel =
      new std::optional<url::Url>(url::parse(panel_address()));
  if (!current_address || !*panel || webview_label != "main") return false;
  // A page calls again and again from one address: each thread keeps the verdict on the last address it
  // judged, so the address is parsed again only once it has changed.
  thread_local std::string judged;
  thread_local bool judged_own = false;
  thread_local bool any_judged = false;
  if (!any_judged || judged != *current_address) {
    const auto current = url::parse(*current_address);
    judged_own = current && https_on_panel_host(*current, **panel);
    judged = *current_address;
    any_judged = true;
  }
  return judged_own;
}

}  // namespace zv::shell
