#pragma once
// The command access table of the application: its one capability, resolved through the permission
// manifests into one entry per granted command, each with the capability's four grants.
#include <expected>
#include <string>

#include "framework/acl/command_access_table.h"
#include "framework/acl/permission_manifest.h"

namespace zv::manifest {

// Resolves the capability through `manifests` (those of build_permission_manifests). Fails with the
// reason when a granted permission or set is missing or names a command twice, or when a label or origin
// pattern does not compile.
std::expected<fw::acl::CommandAccessTable, std::string> build_command_access_table(
    const fw::acl::ManifestMap& manifests);

// The same, through a fresh build of the permission manifests.
std::expected<fw::acl::CommandAccessTable, std::string> build_command_access_table();

}  // namespace zv::manifest
