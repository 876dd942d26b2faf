#pragma once
// Access tables for tests, built the way the application's capability builds its own.
#include <string>
#include <vector>

#include "framework/acl/command_access_table.h"

namespace zv::fw::test {

// An access table that admits `names` from the windows `labels` on local pages and on the remote
// origins' pages, as the application's capability does.
inline acl::CommandAccessTable table_admitting(
    const std::vector<std::string>& names, const std::vector<std::string>& remote = {"https://app.example"},
    const std::vector<std::string>& labels = {"main"}) {
  acl::CommandAccessTable table;
  for (const auto& name : names) {
    acl::GrantList grants;
    auto grant = [&](acl::ExecutionOrigin origin) {
      acl::CommandGrant g{.origin = std::move(origin),
                          .window_labels = {},
                          .webview_labels = {},
                          .scope = {}};
      for (const auto& label : labels) g.window_labels.push_back(*acl::LabelPattern::compile(label));
      grants.push_back(std::move(g));
    };
    grant(acl::ExecutionOrigin::local());
    for (const auto& source : remote) grant(*acl::ExecutionOrigin::remote(source));
    table.allowed_commands.emplace(name, std::move(grants));
  }
  return table;
}

}  // namespace zv::fw::test
