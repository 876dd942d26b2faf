#pragma once
// The permission records an application context carries: per manifest key, the permissions that allow or
// deny single commands, and the default set that a capability grants by "<key>:default".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zv::fw::acl {

struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::string> description;
  std::optional<std::vector<nlohmann::json>> allowed_scopes;
  std::optional<std::vector<nlohmann::json>> denied_scopes;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

struct DefaultPermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;  // in stored order, not sorted
};

struct PermissionManifest {
  std::optional<DefaultPermissionSet> default_set;
  std::map<std::string, PermissionEntry> permissions;
  std::map<std::string, DefaultPermissionSet> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

using ManifestMap = std::map<std::string, PermissionManifest>;

}  // namespace zv::fw::acl
