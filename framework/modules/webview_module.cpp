// The web-view module: a page may list web views and read where they are and how large. Each window has
// one web view, labelled like the window and filling it.
#include "framework/app_core.h"
#include "framework/modules/module_factories.h"
#include "framework/modules/module_support.h"

namespace zv::fw::modules {

namespace {

class WebviewModule final : public Module {
 public:
  explicit WebviewModule(detail::AppCore&) {}
  std::string_view name() const override { return "webview"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    if (command == "get_all_webviews") {
      nlohmann::json all = nlohmann::json::array();
      for (const auto& w : call.app.windows()) all.push_back({{"label", w.label()}, {"windowLabel", w.label()}});
      call.responder.resolve(std::move(all));
      return true;
    }
    if (command == "webview_position") {
      if (auto w = target_window(call)) call.responder.resolve(physical_position({0, 0}, 1.0));
      return true;
    }
    if (command == "webview_size") {
      if (auto w = target_window(call)) {
        double scale = w->scale_factor().value_or(1.0);
        answer_with(call, w->inner_size(), [&](Size s) { return physical_size(s, scale); });
      }
      return true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Module> webview_module(detail::AppCore& core) { return std::make_unique<WebviewModule>(core); }

}  // namespace zv::fw::modules
