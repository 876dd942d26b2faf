#pragma once
// The permission manifests of the application context: "__app-acl__" for the application's own
// commands, "core" gathering the framework modules' default sets, and one manifest per framework module
// ("core:app" to "core:window").
#include <string>
#include <string_view>

#include "framework/acl/permission_manifest.h"

namespace zv::manifest {

// The manifest key under which the application's own permissions are kept.
inline constexpr std::string_view kAppManifestKey = "__app-acl__";

// The eleven manifests, by key.
fw::acl::ManifestMap build_permission_manifests();

// "allow-" or "deny-" (`prefix`) followed by `command` with every underscore turned into a hyphen.
std::string permission_identifier(std::string_view prefix, std::string_view command);

}  // namespace zv::manifest
