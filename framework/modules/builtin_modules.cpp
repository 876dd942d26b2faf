#include "framework/modules/builtin_modules.h"

#include "framework/modules/module_factories.h"

namespace zv::fw {

std::vector<std::unique_ptr<Module>> builtin_modules(detail::AppCore& core) {
  auto resources = std::make_shared<ResourceTable>();
  std::vector<std::unique_ptr<Module>> all;
  all.push_back(modules::path_module());
  all.push_back(modules::event_module(core));
  all.push_back(modules::window_module(core));
  all.push_back(modules::webview_module());
  all.push_back(modules::app_module());
  all.push_back(modules::resources_module(resources));
  all.push_back(modules::image_module(core, resources));
  all.push_back(modules::menu_module(core, resources));
  return all;
}

}  // namespace zv::fw
