#pragma once
// The makers of the framework's built-in command modules.
#include <memory>

#include "framework/modules/module.h"
#include "framework/modules/resource_table.h"

namespace zv::fw {
namespace detail {
class AppCore;
}
namespace modules {

std::unique_ptr<Module> path_module();
std::unique_ptr<Module> event_module(detail::AppCore& core);
std::unique_ptr<Module> window_module(detail::AppCore& core);
std::unique_ptr<Module> webview_module();
std::unique_ptr<Module> app_module();
std::unique_ptr<Module> resources_module(std::shared_ptr<ResourceTable> table);
std::unique_ptr<Module> image_module(detail::AppCore& core, std::shared_ptr<ResourceTable> table);
std::unique_ptr<Module> menu_module(detail::AppCore& core, std::shared_ptr<ResourceTable> table);

}  // namespace modules
}  // namespace zv::fw
