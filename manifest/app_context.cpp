#include "manifest/app_context.h"

#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "framework/bridge/global_api_script.h"
#include "manifest/command_access.h"
#include "manifest/package_info.h"
#include "manifest/permission_manifests.h"
#include "manifest/shell_config.h"
#include "manifest/window_icon.h"

namespace zv::manifest {
namespace {

// Every value of the context is built in, so an error here is a fault of the program itself: report it
// and end the whole process at once, from this thread, with nothing caught on the way.
constexpr const char* kUnexpectedErrorMessage = "met an unexpected error value: %s\n";

template <typename T>
T value_or_die(std::expected<T, std::string> result) {
  if (!result) {
    std::fprintf(stderr, kUnexpectedErrorMessage, result.error().c_str());
    std::fflush(stderr);
    std::abort();
  }
  return std::move(*result);
}

}  // namespace

void app_context(const EmbeddedAssetTable& assets, ApplicationContext& out) {
  ApplicationContext context;
  context.config = shell_config();
  context.assets = std::make_shared<const EmbeddedAssetTable>(assets);
  context.default_window_icon = default_window_icon();
  context.app_icon = std::nullopt;
  context.package_info = value_or_die(app_package_info());
  context.pattern = fw::PagePattern::Direct;
  context.manifests = build_permission_manifests();
  context.access_table = value_or_die(build_command_access_table(context.manifests));
  context.global_scripts = {std::string(fw::global_api_script())};
  out = std::move(context);
}

}  // namespace zv::manifest
