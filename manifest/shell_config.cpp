#include "manifest/shell_config.h"

#ifndef ZV_PROJECT_DIR
#error "ZV_PROJECT_DIR must name the project directory; manifest/manifest.cmake defines it"
#endif

namespace zv::manifest {

ShellConfig shell_config() {
  ShellConfig config;
  config.product_name = kProductName;
  config.version = kVersionText;
  config.identifier = kIdentifier;

  config.frontend_dir = std::filesystem::path(kFrontendDir);
  const std::filesystem::path project_dir(ZV_PROJECT_DIR);
  for (std::string_view icon : kBundleIcons) config.bundle_icons.push_back(project_dir / icon);

  config.publisher = std::nullopt;
  config.global_page_interface = true;
  config.content_security_policy = std::nullopt;
  config.defined_windows = 0;
  return config;
}

}  // namespace zv::manifest
