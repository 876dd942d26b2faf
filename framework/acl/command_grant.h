#pragma once
// One way in which a command may be called: from which pages, in which windows or web views, and with
// which scope values.
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/acl/execution_origin.h"
#include "framework/acl/label_pattern.h"

namespace zv::fw::acl {

using ScopeKey = std::uint64_t;

struct CommandGrant {
  ExecutionOrigin origin;
  std::vector<LabelPattern> window_labels;   // matched against the label of the calling window
  std::vector<LabelPattern> webview_labels;  // matched against the calling web view's own label
  std::optional<ScopeKey> scope;             // key into the table's command scopes

  // The caller's window or web view carries a label that one of the patterns matches. Does not allocate.
  bool matches_labels(std::string_view window_label, std::string_view webview_label) const noexcept;
};

}  // namespace zv::fw::acl
