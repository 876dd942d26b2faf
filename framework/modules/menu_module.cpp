// The menu module. Menus are not built yet: the module is registered, and each of its commands is
// answered as one it does not have.
#include "framework/modules/module_factories.h"

namespace zv::fw::modules {

namespace {

class MenuModule final : public Module {
 public:
  std::string_view name() const override { return "menu"; }
  bool handle(std::string_view, InvokeRequest&) override { return false; }
};

}  // namespace

std::unique_ptr<Module> menu_module(std::shared_ptr<ResourceTable>) { return std::make_unique<MenuModule>(); }

}  // namespace zv::fw::modules
