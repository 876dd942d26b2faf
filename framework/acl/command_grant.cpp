#include "framework/acl/command_grant.h"

namespace zv::fw::acl {

bool CommandGrant::matches_labels(std::string_view window_label,
                                  std::string_view webview_label) const noexcept {
  for (const LabelPattern& pattern : webview_labels)
    if (pattern.matches(webview_label)) return true;
  for (const LabelPattern& pattern : window_labels)
    if (pattern.matches(window_label)) return true;
  return false;
}

}  // namespace zv::fw::acl
