#include "manifest/permission_manifests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/acl/expected_permissions.h"

namespace zv::manifest {
namespace {

using fw::acl::PermissionEntry;
using fw::acl::PermissionManifest;
using testdata::expected_modules;

const fw::acl::ManifestMap& manifests() {
  static const fw::acl::ManifestMap built = build_permission_manifests();
  return built;
}

std::vector<std::string> keys_of(const auto& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  return keys;
}

TEST(PermissionManifests, ElevenManifestsInKeyOrderHolding366Permissions) {
  EXPECT_EQ(keys_of(manifests()),
            (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event", "core:image",
                                      "core:menu", "core:path", "core:resources", "core:tray", "core:webview",
                                      "core:window"}));
  std::size_t permissions = 0;
  for (const auto& [key, manifest] : manifests()) {
    permissions += manifest.permissions.size();
    EXPECT_TRUE(manifest.permission_sets.empty()) << key;
    EXPECT_FALSE(manifest.global_scope_schema) << key;
  }
  EXPECT_EQ(permissions, 366u);
}

TEST(PermissionManifests, CoreHoldsOnlyTheNineDefaultSetsInStoredOrder) {
  const PermissionManifest& core = manifests().at("core");
  EXPECT_TRUE(core.permissions.empty());
  ASSERT_TRUE(core.default_set);
  EXPECT_EQ(core.default_set->identifier, "default");
  EXPECT_EQ(core.default_set->description, "");
  EXPECT_EQ(core.default_set->members,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
  // Each member names the default set of an existing manifest.
  for (const std::string& member : core.default_set->members) {
    const std::string key = member.substr(0, member.size() - std::string(":default").size());
    ASSERT_TRUE(manifests().contains(key)) << member;
    EXPECT_TRUE(manifests().at(key).default_set) << member;
  }
}

// Every permission of a manifest follows from its command list: an "allow-" and a "deny-" permission per
// command, the command alone on one side, and nothing else set.
void expect_command_permissions(const PermissionManifest& manifest, const std::vector<std::string>& commands,
                                const std::string& key) {
  EXPECT_EQ(manifest.permissions.size(), 2 * commands.size()) << key;
  for (const std::string& command : commands) {
    std::string hyphenated = command;
    std::replace(hyphenated.begin(), hyphenated.end(), '_', '-');
    for (const bool allow : {true, false}) {
      const std::string identifier = (allow ? "allow-" : "deny-") + hyphenated;
      const auto found = manifest.permissions.find(identifier);
      ASSERT_NE(found, manifest.permissions.end()) << key << ' ' << identifier;
      const PermissionEntry& p = found->second;
      EXPECT_EQ(p.identifier, identifier);
      EXPECT_EQ(p.allowed_commands, allow ? std::vector<std::string>{command} : std::vector<std::string>{})
          << key << ' ' << identifier;
      EXPECT_EQ(p.denied_commands, allow ? std::vector<std::string>{} : std::vector<std::string>{command})
          << key << ' ' << identifier;
      EXPECT_FALSE(p.description || p.allowed_scopes || p.denied_scopes || p.platforms || p.version)
          << key << ' ' << identifier;
    }
  }
  // Ordered by identifier, so every "allow-" comes before every "deny-".
  const auto first_deny = std::find_if(manifest.permissions.begin(), manifest.permissions.end(),
                                       [](const auto& p) { return p.first.starts_with("deny-"); });
  EXPECT_EQ(std::distance(manifest.permissions.begin(), first_deny), static_cast<long>(commands.size()))
      << key;
}

TEST(PermissionManifests, ApplicationManifestAllowsAndDeniesEachOfItsTwentyCommands) {
  const PermissionManifest& app = manifests().at("__app-acl__");
  EXPECT_FALSE(app.default_set);
  EXPECT_EQ(testdata::app_commands.size(), 20u);
  expect_command_permissions(app, testdata::app_commands, "__app-acl__");

  EXPECT_EQ(app.permissions.at("allow-zelvi-signin-forget").allowed_commands,
            std::vector<std::string>{"zelvi_signin_forget"});
  EXPECT_TRUE(app.permissions.contains("allow-zelvi-open-app-window"));
  EXPECT_TRUE(app.permissions.contains("deny-zelvi-open-app-window"));
  EXPECT_FALSE(app.permissions.contains("allow-set-size"));  // a framework module's permission
}

TEST(PermissionManifests, EachModuleHasItsCommandsAndDefaultSet) {
  std::size_t commands = 0, members = 0;
  for (const auto& module : expected_modules()) {
    SCOPED_TRACE(module.key);
    const PermissionManifest& manifest = manifests().at(module.key);
    EXPECT_EQ(module.all_commands().size(), module.command_count);
    expect_command_permissions(manifest, module.all_commands(), module.key);
    ASSERT_TRUE(manifest.default_set);
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    EXPECT_EQ(manifest.default_set->members, module.default_set);  // stored order, not sorted
    const std::set<std::string> distinct(module.default_set.begin(), module.default_set.end());
    EXPECT_EQ(distinct.size(), module.default_set.size());
    commands += module.command_count;
    members += module.default_set.size();
  }
  EXPECT_EQ(commands, 163u);
  EXPECT_EQ(members, 92u);
}

TEST(PermissionManifests, IdentifiersResolveOnlyWithinTheirOwnManifest) {
  const auto& window = manifests().at("core:window");
  EXPECT_EQ(window.permissions.at("allow-set-size").allowed_commands, std::vector<std::string>{"set_size"});
  EXPECT_TRUE(window.permissions.at("allow-set-size").denied_commands.empty());
  EXPECT_EQ(window.permissions.at("deny-set-size").denied_commands, std::vector<std::string>{"set_size"});
  EXPECT_TRUE(window.permissions.at("deny-set-size").allowed_commands.empty());
  const auto& members = window.default_set->members;
  EXPECT_EQ(std::find(members.begin(), members.end(), "allow-set-size"), members.end());
  EXPECT_EQ(std::find(members.begin(), members.end(), "allow-close"), members.end());

  EXPECT_FALSE(manifests().at("core:webview").permissions.contains("allow-set-size"));
  EXPECT_EQ(manifests().at("core:resources").permissions.size(), 2u);
  EXPECT_EQ(manifests().at("core:resources").default_set->members, std::vector<std::string>{"allow-close"});

  // Shared command names give the same identifier in each of their manifests.
  const std::pair<const char*, std::vector<const char*>> shared[] = {
      {"allow-new", {"core:image", "core:menu", "core:tray"}},
      {"allow-close", {"core:resources", "core:window"}},
      {"allow-set-icon", {"core:menu", "core:tray", "core:window"}},
      {"allow-is-enabled", {"core:menu", "core:window"}},
      {"allow-set-enabled", {"core:menu", "core:window"}},
      {"allow-set-title", {"core:tray", "core:window"}},
  };
  for (const auto& [identifier, keys] : shared) {
    std::vector<const char*> holders;
    for (const auto& [key, manifest] : manifests())
      if (manifest.permissions.contains(identifier)) holders.push_back(key.c_str());
    EXPECT_EQ(holders.size(), keys.size()) << identifier;
    for (std::size_t i = 0; i < std::min(holders.size(), keys.size()); ++i)
      EXPECT_STREQ(holders[i], keys[i]) << identifier;
  }
}

TEST(PermissionIdentifier, TurnsEveryUnderscoreIntoAHyphen) {
  EXPECT_EQ(permission_identifier("allow-", "zelvi_open_app_window"), "allow-zelvi-open-app-window");
  EXPECT_EQ(permission_identifier("deny-", "fetch_data_store_identifiers"),
            "deny-fetch-data-store-identifiers");
  EXPECT_EQ(permission_identifier("allow-", "close"), "allow-close");
}

}  // namespace
}  // namespace zv::manifest
