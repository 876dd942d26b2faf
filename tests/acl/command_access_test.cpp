#include "manifest/command_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "framework/acl/acl_refusal.h"
#include "manifest/permission_manifests.h"
#include "tests/acl/caller_pages.h"
#include "tests/acl/expected_permissions.h"

namespace zv::manifest {
namespace {

using fw::acl::CallerOrigin;
using fw::acl::CommandAccessTable;
using fw::acl::CommandGrant;

const CommandAccessTable& table() {
  static const CommandAccessTable built = [] {
    auto result = build_command_access_table();
    if (!result) ADD_FAILURE() << result.error();
    return result ? std::move(*result) : CommandAccessTable{};
  }();
  return built;
}

std::vector<std::string> expected_page_names() {
  std::vector<std::string> names = testdata::app_commands;
  for (const auto& module : testdata::expected_modules())
    for (const std::string& command : module.granted_commands())
      names.push_back("plugin:" + module.module + "|" + command);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CommandAccessTable, HoldsOneEntryPerGrantedCommand) {
  std::vector<std::string> names;
  for (const auto& [name, grants] : table().allowed_commands) names.push_back(name);
  EXPECT_EQ(names.size(), 112u);
  EXPECT_EQ(names, expected_page_names());
  // The tray, web-view and window entries follow the resources module's one entry.
  const auto close = table().allowed_commands.find("plugin:resources|close");
  ASSERT_NE(close, table().allowed_commands.end());
  EXPECT_EQ(std::next(close)->first, "plugin:tray|get_by_id");

  EXPECT_TRUE(table().app_commands_checked);
  EXPECT_TRUE(table().denied_commands.empty());
  EXPECT_TRUE(table().command_scopes.empty());
  EXPECT_TRUE(table().global_scopes.empty());
}

TEST(CommandAccessTable, EveryEntryHoldsTheFourGrantsWithTheirOwnPatterns) {
  const std::vector<std::string> remote_sources = {"https://app.zelvi.example", "https://play.zelvi.example",
                                                   "https://*.zelvi.example"};
  const std::vector<std::string> labels = {"main", "zelvi-battle-*", "private-*"};
  std::size_t grants = 0, label_patterns = 0, local_origins = 0, remote_origins = 0;
  std::set<const void*> patterns;  // each compiled label pattern is an object of its own
  for (const auto& [name, list] : table().allowed_commands) {
    SCOPED_TRACE(name);
    ASSERT_EQ(list.size(), 4u);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const CommandGrant& grant = list[i];
      EXPECT_EQ(grant.origin.is_local(), i == 0);
      if (i > 0) {
        EXPECT_EQ(grant.origin.source(), remote_sources[i - 1]);
      }
      std::vector<std::string> sources;
      for (const auto& pattern : grant.window_labels) {
        sources.emplace_back(pattern.source());
        patterns.insert(&pattern);
      }
      EXPECT_EQ(sources, labels);
      EXPECT_TRUE(grant.webview_labels.empty());
      EXPECT_FALSE(grant.scope);
      ++grants;
      label_patterns += grant.window_labels.size() + grant.webview_labels.size();
      (grant.origin.is_local() ? local_origins : remote_origins) += 1;
    }
  }
  EXPECT_EQ(grants, 448u);
  EXPECT_EQ(label_patterns, 1344u);
  EXPECT_EQ(patterns.size(), 1344u);
  EXPECT_EQ(local_origins + remote_origins, 448u);
  EXPECT_EQ(remote_origins, 336u);
}

constexpr const char* local = nullptr;
constexpr const char* kAppPage = "https://app.zelvi.example/panel/room?x=1#top";

struct Call {
  const char* name;
  const char* window;
  const char* page;         // the caller's address, or `local`
  std::vector<int> grants;  // the kept grants, numbered from 1 in table order; empty: refused
  const char* webview = "";
};

CallerOrigin caller_of(const char* page) {
  return page == local ? CallerOrigin::local() : acl_test::page(page);
}

std::vector<int> decide(const Call& call) {
  const auto admitted =
      fw::acl::admit_command_call(table(), call.name, call.window, call.webview, caller_of(call.page));
  std::vector<int> kept;
  if (!admitted) return kept;
  for (std::size_t i = 0; i < admitted->size(); ++i)
    kept.push_back(static_cast<int>(admitted->position(i)) + 1);
  return kept;
}

void expect_decisions(const std::vector<Call>& calls) {
  for (const Call& call : calls)
    EXPECT_EQ(decide(call), call.grants) << call.name << " from window \"" << call.window << "\" on "
                                         << (call.page ? call.page : "the local page");
}

TEST(AppTableDecision, WindowLabels) {
  expect_decisions({
      {"zelvi_window_ctl", "main", kAppPage, {2, 4}},
      {"zelvi_window_ctl", "zelvi-battle-", kAppPage, {2, 4}},
      {"zelvi_window_ctl", "zelvi-battle-42", kAppPage, {2, 4}},
      {"zelvi_window_ctl", "private-", kAppPage, {2, 4}},
      {"zelvi_window_ctl", "private-x", kAppPage, {2, 4}},
      {"zelvi_window_ctl", "zelvi-game", kAppPage, {}},
      {"zelvi_window_ctl", "zelvi-battle", kAppPage, {}},
      {"zelvi_window_ctl", "main2", kAppPage, {}},
      {"zelvi_window_ctl", "main ", kAppPage, {}},
      {"zelvi_window_ctl", "Main", kAppPage, {}},
      {"zelvi_window_ctl", "", kAppPage, {}},
      // No grant names web-view labels: a web view labelled "main" in another window is not the main window.
      {"zelvi_window_ctl", "zelvi-game", kAppPage, {}, "main"},
      {"plugin:tray|new", "zelvi-game", kAppPage, {}},
  });
}

TEST(AppTableDecision, Origins) {
  expect_decisions({
      {"tts_available", "main", local, {1}},
      {"plugin:window|title", "main", local, {1}},
      {"zelvi_window_ctl", "main", "https://app.zelvi.example", {2, 4}},
      {"zelvi_window_ctl", "main", "https://app.zelvi.example/", {2, 4}},
      {"zelvi_window_ctl", "main", "https://app.zelvi.example:443/x", {2, 4}},
      {"zelvi_window_ctl", "main", "HTTPS://App.Zelvi.Example/x", {2, 4}},
      {"zelvi_window_ctl", "main", "https://play.zelvi.example/lobby?room=3#chat", {3, 4}},
      {"zelvi_window_ctl", "main", "https://news.zelvi.example/", {4}},
      {"zelvi_window_ctl", "main", "https://a.b.zelvi.example/deep", {4}},
      {"zelvi_window_ctl", "main", "http://app.zelvi.example/", {}},
      {"zelvi_window_ctl", "main", "wss://app.zelvi.example/", {}},
      {"zelvi_window_ctl", "main", "https://app.zelvi.example:8443/", {}},
      {"zelvi_window_ctl", "main", "https://zelvi.example/", {}},
      {"zelvi_window_ctl", "main", "https://example.org/", {}},
      {"zelvi_window_ctl", "main", "https://evilzelvi.example/", {}},
      {"zelvi_window_ctl", "main", "https://app.zelvi.example.evil.org/", {}},
      {"zelvi_window_ctl", "main", "about:blank", {}},
      {"zelvi_window_ctl", "private-9", "http://zelvi.example/", {}},
  });
}

TEST(AppTableDecision, PageNamesAreMatchedExactly) {
  expect_decisions({
      {"plugin:window|inner_size", "main", kAppPage, {2, 4}},
      {"plugin:window|internal_toggle_maximize", "main", kAppPage, {2, 4}},
      {"plugin:window|activity_name", "main", kAppPage, {2, 4}},
      {"plugin:webview|internal_toggle_devtools", "main", kAppPage, {2, 4}},
      {"plugin:tray|new", "main", kAppPage, {2, 4}},
      {"plugin:resources|close", "main", kAppPage, {2, 4}},
      {"sulo_devtools", "main", kAppPage, {2, 4}},
      {"zelvi_signin_forget", "main", kAppPage, {2, 4}},
      {"zelvi_signin_forge", "main", kAppPage, {}},
      {"zelvi_signin_forget_", "main", kAppPage, {}},
      {"zelvi_window_ctl ", "main", kAppPage, {}},
      {"Zelvi_window_ctl", "main", kAppPage, {}},
      {"plugin:window|Inner_size", "main", kAppPage, {}},
      {"plugin:Window|inner_size", "main", kAppPage, {}},
      {"inner_size", "main", kAppPage, {}},
      {"window|inner_size", "main", kAppPage, {}},
      {"plugin:window|", "main", kAppPage, {}},
      {"plugin:window|close", "main", kAppPage, {}},
      {"plugin:window|start_dragging", "main", kAppPage, {}},
      {"plugin:window|set_size", "main", kAppPage, {}},
      {"plugin:window|show", "main", kAppPage, {}},
      {"plugin:window|create", "main", kAppPage, {}},
      {"plugin:webview|webview_show", "main", kAppPage, {}},
      {"plugin:webview|clear_all_browsing_data", "main", kAppPage, {}},
      {"plugin:app|app_hide", "main", kAppPage, {}},
      {"plugin:app|app_hide", "main", local, {}},
      {"no_such_command", "main", kAppPage, {}},
  });
}

TEST(AppTableDecision, EveryEntryAdmitsTheMainWindowAndNoLeftOutCommandAnyone) {
  for (const std::string& name : expected_page_names()) {
    EXPECT_EQ(decide({name.c_str(), "main", kAppPage, {}}), (std::vector<int>{2, 4})) << name;
    EXPECT_EQ(decide({name.c_str(), "private-1", local, {}}), (std::vector<int>{1})) << name;
    EXPECT_EQ(decide({name.c_str(), "zelvi-game", local, {}}), std::vector<int>{}) << name;
  }
  std::size_t left_out = 0;
  for (const auto& module : testdata::expected_modules()) {
    for (const std::string& command : module.left_out) {
      const std::string name = "plugin:" + module.module + "|" + command;
      EXPECT_EQ(decide({name.c_str(), "main", local, {}}), std::vector<int>{}) << name;
      EXPECT_EQ(decide({name.c_str(), "main", kAppPage, {}}), std::vector<int>{}) << name;
      ++left_out;
    }
    for (const std::string& command : module.all_commands())  // a bare framework name has no entry
      EXPECT_EQ(decide({command.c_str(), "main", local, {}}), std::vector<int>{}) << command;
  }
  EXPECT_EQ(left_out, 71u);
}

TEST(AppTableDecision, RefusalNamesThePageNameAsSent) {
  EXPECT_EQ(fw::acl::acl_refusal("zelvi_window_ctl"), "Command zelvi_window_ctl not allowed by ACL");
  EXPECT_EQ(fw::acl::acl_refusal("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

// The table is resolved from the manifests, so a manifest that lost or doubled a grant shows at build time.
TEST(BuildCommandAccessTable, FailsWhenTheManifestsDoNotResolve) {
  struct Broken {
    const char* what;
    void (*edit)(fw::acl::ManifestMap&);
    const char* error_part;
  };
  const Broken cases[] = {
      {"missing module manifest", [](fw::acl::ManifestMap& m) { m.erase("core:tray"); }, "core:tray"},
      {"missing application manifest", [](fw::acl::ManifestMap& m) { m.erase("__app-acl__"); },
       "__app-acl__"},
      {"member without permission",
       [](fw::acl::ManifestMap& m) { m.at("core:window").permissions.erase("allow-title"); }, "allow-title"},
      {"default set missing", [](fw::acl::ManifestMap& m) { m.at("core:path").default_set.reset(); },
       "core:path"},
      {"command granted twice",
       [](fw::acl::ManifestMap& m) { m.at("core:menu").default_set->members.push_back("allow-new"); },
       "plugin:menu|new"},
      {"sets naming each other",
       [](fw::acl::ManifestMap& m) { m.at("core:event").default_set->members = {"core:event:default"}; },
       "core:event"},
  };
  for (const Broken& c : cases) {
    auto manifests = build_permission_manifests();
    c.edit(manifests);
    const auto result = build_command_access_table(manifests);
    ASSERT_FALSE(result) << c.what;
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << c.what << ": " << result.error();
  }
}

}  // namespace
}  // namespace zv::manifest
