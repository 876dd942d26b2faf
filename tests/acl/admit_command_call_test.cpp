// The decision on small tables made for each case.
#include "framework/acl/command_access_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "framework/acl/acl_refusal.h"
#include "tests/acl/caller_pages.h"

namespace zv::fw::acl {
namespace {

CommandGrant grant(ExecutionOrigin origin, std::initializer_list<const char*> windows,
                   std::initializer_list<const char*> webviews = {}) {
  CommandGrant g{.origin = std::move(origin)};
  for (const char* w : windows) g.window_labels.push_back(LabelPattern::compile(w).value());
  for (const char* v : webviews) g.webview_labels.push_back(LabelPattern::compile(v).value());
  return g;
}

ExecutionOrigin remote(const char* source) {
  auto origin = ExecutionOrigin::remote(source);
  EXPECT_TRUE(origin) << source << ": " << (origin ? "" : origin.error());
  return origin ? std::move(*origin) : ExecutionOrigin::local();
}

using acl_test::page;

std::optional<std::vector<std::size_t>> kept(const CommandAccessTable& table, std::string_view name,
                                             std::string_view window, std::string_view webview,
                                             const CallerOrigin& caller) {
  auto admitted = admit_command_call(table, name, window, webview, caller);
  if (!admitted) return std::nullopt;
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < admitted->size(); ++i) positions.push_back(admitted->position(i));
  // Iteration yields the same grants, in the same order.
  std::size_t i = 0;
  for (const CommandGrant& g : *admitted) EXPECT_EQ(&g, &(*admitted)[i++]);
  EXPECT_EQ(i, admitted->size());
  return positions;
}

using Kept = std::optional<std::vector<std::size_t>>;
Kept at(std::initializer_list<std::size_t> positions) { return std::vector<std::size_t>(positions); }

TEST(AdmitCommandCall, DeniedCommandsWinOverAllowedOnes) {
  CommandAccessTable table;
  table.allowed_commands["cmd"].push_back(grant(ExecutionOrigin::local(), {"main"}));
  ASSERT_EQ(kept(table, "cmd", "main", "main", CallerOrigin::local()), at({0}));
  table.denied_commands["cmd"].push_back(grant(ExecutionOrigin::local(), {"other"}));
  EXPECT_EQ(kept(table, "cmd", "main", "main", CallerOrigin::local()), std::nullopt);
}

TEST(AdmitCommandCall, LabelsOfWindowOrWebViewAdmit) {
  CommandAccessTable table;
  table.allowed_commands["cmd"].push_back(grant(ExecutionOrigin::local(), {"main"}, {"side-*"}));
  const CallerOrigin local = CallerOrigin::local();
  EXPECT_EQ(kept(table, "cmd", "main", "anything", local), at({0}));
  EXPECT_EQ(kept(table, "cmd", "other", "side-panel", local), at({0}));
  EXPECT_EQ(kept(table, "cmd", "other", "main", local),
            std::nullopt);  // a web view's label is not a window's
  EXPECT_EQ(kept(table, "cmd", "side-panel", "other", local), std::nullopt);
}

TEST(AdmitCommandCall, KeepsEveryMatchingGrantInTableOrder) {
  CommandAccessTable table;
  auto& grants = table.allowed_commands["cmd"];
  grants.push_back(grant(remote("https://*.example.com"), {"a"}));
  grants.push_back(grant(ExecutionOrigin::local(), {"*"}));
  grants.push_back(grant(remote("https://app.example.com"), {"*"}));
  grants.push_back(grant(remote("https://*.example.com"), {"*"}));
  grants.push_back(grant(remote("https://other.example.com"), {"*"}));
  EXPECT_EQ(kept(table, "cmd", "a", "", page("https://app.example.com/x")), at({0, 2, 3}));
  EXPECT_EQ(kept(table, "cmd", "b", "", page("https://app.example.com/x")), at({2, 3}));
  EXPECT_EQ(kept(table, "cmd", "b", "", CallerOrigin::local()), at({1}));
  EXPECT_EQ(kept(table, "cmd", "b", "", page("https://example.org/")), std::nullopt);
}

TEST(AdmitCommandCall, RefusesNamesWithoutEntryOrGrants) {
  CommandAccessTable table;
  table.allowed_commands["empty"];
  table.allowed_commands["cmd"].push_back(grant(ExecutionOrigin::local(), {"*"}));
  const CallerOrigin local = CallerOrigin::local();
  EXPECT_EQ(kept(table, "empty", "main", "main", local), std::nullopt);
  EXPECT_EQ(kept(table, "cm", "main", "main", local), std::nullopt);
  EXPECT_EQ(kept(table, "cmd ", "main", "main", local), std::nullopt);
  EXPECT_EQ(kept(table, "", "main", "main", local), std::nullopt);
  EXPECT_EQ(kept(CommandAccessTable{}, "cmd", "main", "main", local), std::nullopt);
}

TEST(AdmitCommandCall, EntryWithMoreGrantsThanCanBeReportedIsRefusedWhole) {
  CommandAccessTable table;
  auto& grants = table.allowed_commands["cmd"];
  for (std::size_t i = 0; i < AdmittedGrants::kMaxGrants; ++i)
    grants.push_back(grant(ExecutionOrigin::local(), {"*"}));
  auto admitted = admit_command_call(table, "cmd", "w", "v", CallerOrigin::local());
  ASSERT_TRUE(admitted);
  EXPECT_EQ(admitted->size(), AdmittedGrants::kMaxGrants);
  EXPECT_EQ(admitted->position(AdmittedGrants::kMaxGrants - 1), AdmittedGrants::kMaxGrants - 1);
  grants.push_back(grant(ExecutionOrigin::local(), {"*"}));
  EXPECT_FALSE(admit_command_call(table, "cmd", "w", "v", CallerOrigin::local()));
}

TEST(AclRefusal, NamesThePageNameAsSent) {
  EXPECT_EQ(acl_refusal("zelvi_window_ctl"), "Command zelvi_window_ctl not allowed by ACL");
  EXPECT_EQ(acl_refusal("plugin:window|Close "), "Command plugin:window|Close  not allowed by ACL");
  EXPECT_EQ(acl_refusal(""), "Command  not allowed by ACL");
}

}  // namespace
}  // namespace zv::fw::acl
