#pragma once
// The application's package information: name, version, authors, description, build-package name.
#include <expected>
#include <string>

#include "framework/context.h"

namespace zv::manifest {

using AppPackageInfo = fw::PackageInfo;

// The version is the text "1.0.0" parsed as a semantic version; the error names the text that did not
// parse (with the built-in text there is none).
std::expected<AppPackageInfo, std::string> app_package_info();

}  // namespace zv::manifest
