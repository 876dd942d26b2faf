// The web-view module: a page may list web views and read where they are and how large. Each window has
// one web view, labelled like the window; it fills the window below the window's menu bar.
#include "framework/modules/module_factories.h"
#include "framework/modules/module_support.h"

namespace zv::fw::modules {

namespace {

class WebviewModule final : public Module {
 public:
  std::string_view name() const override { return "webview"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    if (command == "get_all_webviews") {
      nlohmann::json all = nlohmann::json::array();
      for (const auto& w : call.app.windows())
        all.push_back({{"label", w.label()}, {"windowLabel", w.label()}});
      call.responder.resolve(std::move(all));
      return true;
    }
    if (command == "webview_position") {
      with_target(call, [&](NativeWindow& n) {
        call.responder.resolve(physical_position(n.webview_position(), n.scale_factor()));
      });
      return true;
    }
    if (command == "webview_size") {
      with_target(call, [&](NativeWindow& n) {
        call.responder.resolve(physical_size(n.webview_size(), n.scale_factor()));
      });
      return true;
    }
    return false;
  }

 private:
  // Runs `f` on the native window of the web view the call names.
  template <class F>
  static void with_target(InvokeRequest& call, F f) {
    if (auto window = target_window(call)) with_native(call, *window, f);
  }
};

}  // namespace

std::unique_ptr<Module> webview_module() { return std::make_unique<WebviewModule>(); }

}  // namespace zv::fw::modules
