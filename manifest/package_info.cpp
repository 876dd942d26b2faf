#include "manifest/package_info.h"

#include "manifest/shell_config.h"

namespace zv::manifest {

std::expected<AppPackageInfo, std::string> app_package_info() {
  AppPackageInfo info;
  info.name = kProductName;
  auto version = fw::SemVer::parse(kVersionText);
  if (!version) return std::unexpected("invalid semantic version \"" + std::string(kVersionText) + "\"");
  info.version = *version;
  info.authors = "Zelvi";
  info.description = "Zelvi desktop standalone \u2014 velto";
  info.crate_name = "zelvi_velto";
  return info;
}

}  // namespace zv::manifest
