// The resources module: a page closes a resource it holds.
#include "framework/invoke_args.h"
#include "framework/modules/module_factories.h"

namespace zv::fw::modules {

namespace {

constexpr std::string_view kUnknownResourceText = "resource id not found: ";

class ResourcesModule final : public Module {
 public:
  explicit ResourcesModule(std::shared_ptr<ResourceTable> table) : table_(std::move(table)) {}
  std::string_view name() const override { return "resources"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    if (command != "close") return false;
    auto rid = args::required<std::uint64_t>(call, "rid");
    if (!rid) return call.responder.reject(rid.error()), true;
    if (!table_->close(*rid)) {
      return call.responder.reject(std::string(kUnknownResourceText) + std::to_string(*rid)), true;
    }
    call.responder.resolve(nullptr);
    return true;
  }

 private:
  std::shared_ptr<ResourceTable> table_;
};

}  // namespace

std::unique_ptr<Module> resources_module(std::shared_ptr<ResourceTable> table) {
  return std::make_unique<ResourcesModule>(std::move(table));
}

}  // namespace zv::fw::modules
