#include "manifest/command_access.h"

#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "manifest/permission_manifests.h"
#include "manifest/platform_hosts.h"

namespace zv::manifest {
namespace {

using fw::acl::CommandAccessTable;
using fw::acl::CommandGrant;
using fw::acl::ExecutionOrigin;
using fw::acl::GrantList;
using fw::acl::LabelPattern;
using fw::acl::ManifestMap;
using fw::acl::PermissionEntry;
using fw::acl::PermissionManifest;

// The application's one capability: the windows and pages it covers and the permissions it grants.
// Besides "core:default" it grants every "allow-" permission of the application's own manifest.
constexpr std::string_view kCapabilityWindowLabels[] = {"main", "zelvi-battle-*", "private-*"};
constexpr std::string_view kCapabilityFrameworkGrant = "core:default";

// The remote origins after the local one, in grant order.
std::vector<std::string> capability_remote_origins() {
  return {
      "https://" + std::string(hosts::app_host()),
      "https://" + std::string(hosts::other_product_host()),
      "https://*." + std::string(hosts::maker_domain()),
  };
}

std::string error_text(std::string_view what, std::string_view name) {
  std::string text(what);
  text.append(" \"").append(name).append("\"");
  return text;
}

// Walks granted permissions and sets down to commands, collecting each command's page name.
class CapabilityResolver {
 public:
  explicit CapabilityResolver(const ManifestMap& manifests) : manifests_(manifests) {}

  // A reference from outside any manifest: "<manifest key>:<identifier>", or a bare identifier of the
  // application's own manifest.
  std::expected<void, std::string> grant(std::string_view reference, int depth = 0) {
    const std::size_t colon = reference.rfind(':');
    if (colon == std::string_view::npos) return grant_in(kAppManifestKey, reference, depth);
    return grant_in(reference.substr(0, colon), reference.substr(colon + 1), depth);
  }

  std::vector<std::string> take_allowed() { return std::move(allowed_); }
  std::vector<std::string> take_denied() { return std::move(denied_); }

 private:
  // Sets name further sets; a chain this deep can only be a loop.
  static constexpr int kMaxDepth = 8;

  std::expected<void, std::string> grant_in(std::string_view key, std::string_view identifier, int depth) {
    if (depth > kMaxDepth)
      return std::unexpected(
          error_text("permission sets nest too deeply at", std::string(key) + ":" + std::string(identifier)));
    const auto manifest = manifests_.find(std::string(key));
    if (manifest == manifests_.end()) return std::unexpected(error_text("no permission manifest", key));
    const PermissionManifest& m = manifest->second;

    if (identifier == "default") {
      if (!m.default_set) return std::unexpected(error_text("no default permission set in", key));
      return grant_members(key, m.default_set->members, depth);
    }
    if (const auto set = m.permission_sets.find(std::string(identifier)); set != m.permission_sets.end())
      return grant_members(key, set->second.members, depth);
    const auto permission = m.permissions.find(std::string(identifier));
    if (permission == m.permissions.end())
      return std::unexpected(error_text("no permission", std::string(key) + ":" + std::string(identifier)));
    return add_commands(key, permission->second);
  }

  // A member with a colon names another manifest's permission or set; one without, its own manifest's.
  std::expected<void, std::string> grant_members(std::string_view key,
                                                 const std::vector<std::string>& members, int depth) {
    for (const std::string& member : members) {
      auto granted =
          member.find(':') == std::string::npos ? grant_in(key, member, depth + 1) : grant(member, depth + 1);
      if (!granted) return granted;
    }
    return {};
  }

  std::expected<void, std::string> add_commands(std::string_view key, const PermissionEntry& permission) {
    for (const std::string& command : permission.allowed_commands) {
      auto added = add(allowed_, allowed_seen_, key, command);
      if (!added) return added;
    }
    for (const std::string& command : permission.denied_commands) {
      auto added = add(denied_, denied_seen_, key, command);
      if (!added) return added;
    }
    return {};
  }

  // The application's commands are called by their own names, a framework module's as
  // "plugin:<module>|<command>".
  static std::expected<std::string, std::string> page_name(std::string_view key, std::string_view command) {
    if (key == kAppManifestKey) return std::string(command);
    constexpr std::string_view kFrameworkPrefix = "core:";
    if (!key.starts_with(kFrameworkPrefix) || key.size() == kFrameworkPrefix.size())
      return std::unexpected(error_text("no page names for the commands of", key));
    std::string name = "plugin:";
    name.append(key.substr(kFrameworkPrefix.size())).append("|").append(command);
    return name;
  }

  static std::expected<void, std::string> add(std::vector<std::string>& names, std::set<std::string>& seen,
                                              std::string_view key, std::string_view command) {
    auto name = page_name(key, command);
    if (!name) return std::unexpected(std::move(name.error()));
    if (!seen.insert(*name).second) return std::unexpected(error_text("command granted twice:", *name));
    names.push_back(std::move(*name));
    return {};
  }

  const ManifestMap& manifests_;
  std::vector<std::string> allowed_, denied_;
  std::set<std::string> allowed_seen_, denied_seen_;
};

// The capability's four grants, each with patterns of its own, compiled here.
std::expected<GrantList, std::string> capability_grants(const std::vector<std::string>& remote_origins) {
  GrantList grants;
  const auto make = [&](ExecutionOrigin origin) -> std::expected<void, std::string> {
    CommandGrant grant{.origin = std::move(origin)};
    for (std::string_view label : kCapabilityWindowLabels) {
      auto pattern = LabelPattern::compile(label);
      if (!pattern) return std::unexpected(std::move(pattern.error()));
      grant.window_labels.push_back(std::move(*pattern));
    }
    grants.push_back(std::move(grant));
    return {};
  };
  if (auto made = make(ExecutionOrigin::local()); !made) return std::unexpected(std::move(made.error()));
  for (const std::string& source : remote_origins) {
    auto origin = ExecutionOrigin::remote(source);
    if (!origin) return std::unexpected(std::move(origin.error()));
    if (auto made = make(std::move(*origin)); !made) return std::unexpected(std::move(made.error()));
  }
  return grants;
}

}  // namespace

std::expected<CommandAccessTable, std::string> build_command_access_table(const ManifestMap& manifests) {
  CapabilityResolver resolver(manifests);
  const auto app = manifests.find(std::string(kAppManifestKey));
  if (app == manifests.end()) return std::unexpected(error_text("no permission manifest", kAppManifestKey));
  for (const auto& [identifier, permission] : app->second.permissions) {
    if (!identifier.starts_with("allow-")) continue;
    if (auto granted = resolver.grant(identifier); !granted)
      return std::unexpected(std::move(granted.error()));
  }
  if (auto granted = resolver.grant(kCapabilityFrameworkGrant); !granted)
    return std::unexpected(std::move(granted.error()));

  const std::vector<std::string> remote_origins = capability_remote_origins();
  CommandAccessTable table;
  const auto insert = [&](auto& commands,
                          std::vector<std::string> names) -> std::expected<void, std::string> {
    for (std::string& name : names) {
      auto grants = capability_grants(remote_origins);
      if (!grants) return std::unexpected(std::move(grants.error()));
      commands.emplace(std::move(name), std::move(*grants));
    }
    return {};
  };
  if (auto inserted = insert(table.allowed_commands, resolver.take_allowed()); !inserted)
    return std::unexpected(std::move(inserted.error()));
  if (auto inserted = insert(table.denied_commands, resolver.take_denied()); !inserted)
    return std::unexpected(std::move(inserted.error()));
  table.app_commands_checked = true;
  return table;
}

std::expected<CommandAccessTable, std::string> build_command_access_table() {
  return build_command_access_table(build_permission_manifests());
}

}  // namespace zv::manifest
