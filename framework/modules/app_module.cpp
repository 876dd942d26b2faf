// The app module: what a page may learn of the application.
#include "framework/framework_version.h"
#include "framework/modules/module_factories.h"

namespace zv::fw::modules {

namespace {

class AppModule final : public Module {
 public:
  std::string_view name() const override { return "app"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    const Config& config = call.app.context().config;
    if (command == "version") return call.responder.resolve(config.version), true;
    if (command == "name") return call.responder.resolve(config.product_name), true;
    if (command == "identifier") return call.responder.resolve(config.identifier), true;
    if (command == "framework_version") return call.responder.resolve(std::string(framework_version)), true;
    // The program is not run from an installer bundle the framework knows of.
    if (command == "bundle_type") return call.responder.resolve(nullptr), true;
    if (command == "supports_multiple_windows") return call.responder.resolve(true), true;
    // The application sends no application-level events of its own; a listener is accepted and stays silent.
    if (command == "register_listener" || command == "remove_listener")
      return call.responder.resolve(nullptr), true;
    return false;
  }
};

}  // namespace

std::unique_ptr<Module> app_module() { return std::make_unique<AppModule>(); }

}  // namespace zv::fw::modules
