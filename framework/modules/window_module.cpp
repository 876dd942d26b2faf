// The window module: what a page may learn of windows, and the maximize toggle of its drag regions.
// Everything that would change a window is left to the application's own commands.
#include <functional>
#include <map>

#include "framework/app_core.h"
#include "framework/invoke_args.h"
#include "framework/modules/module_factories.h"
#include "framework/modules/module_support.h"

namespace zv::fw::modules {

namespace {

class WindowModule final : public Module {
 public:
  explicit WindowModule(detail::AppCore& core) : core_(core) {}
  std::string_view name() const override { return "window"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    using Op = std::function<void(WindowModule&, InvokeRequest&, WindowHandle&)>;
    static const std::map<std::string_view, Op> window_ops{
        {"inner_size", [](auto&, auto& c, auto& w) { size(c, w, w.inner_size()); }},
        {"outer_size", [](auto&, auto& c, auto& w) { size(c, w, w.outer_size()); }},
        {"inner_position", [](auto&, auto& c, auto& w) { position(c, w, w.inner_position()); }},
        {"outer_position", [](auto&, auto& c, auto& w) { position(c, w, w.outer_position()); }},
        {"scale_factor", [](auto&, auto& c, auto& w) { answer_with(c, w.scale_factor(), json_of<double>); }},
        {"title", [](auto&, auto& c, auto& w) { answer_with(c, w.title(), json_of<std::string>); }},
        {"is_focused", [](auto&, auto& c, auto& w) { answer_with(c, w.is_focused(), json_of<bool>); }},
        {"is_maximized", [](auto&, auto& c, auto& w) { answer_with(c, w.is_maximized(), json_of<bool>); }},
        {"is_fullscreen", [](auto&, auto& c, auto& w) { answer_with(c, w.is_fullscreen(), json_of<bool>); }},
        {"is_visible", [](auto&, auto& c, auto& w) { answer_with(c, w.is_visible(), json_of<bool>); }},
        {"is_decorated", [](auto&, auto& c, auto& w) { answer_with(c, w.is_decorated(), json_of<bool>); }},
        {"is_resizable", [](auto&, auto& c, auto& w) { answer_with(c, w.is_resizable(), json_of<bool>); }},
        // GTK maximizes only what may be resized. Minimizing, closing and taking input are never taken from
        // a window here (no window is made undeletable or insensitive), so those three are always true.
        {"is_maximizable", [](auto&, auto& c, auto& w) { answer_with(c, w.is_resizable(), json_of<bool>); }},
        {"is_minimizable",
         [](auto& m, auto& c, auto& w) { m.native_flag(c, w, [](NativeWindow&) { return true; }); }},
        {"is_closable",
         [](auto& m, auto& c, auto& w) { m.native_flag(c, w, [](NativeWindow&) { return true; }); }},
        {"is_enabled",
         [](auto& m, auto& c, auto& w) { m.native_flag(c, w, [](NativeWindow&) { return true; }); }},
        {"is_minimized",
         [](auto& m, auto& c, auto& w) {
           m.native_flag(c, w, [](NativeWindow& n) { return n.is_minimized(); });
         }},
        {"is_always_on_top",
         [](auto& m, auto& c, auto& w) {
           m.native_flag(c, w, [](NativeWindow& n) { return n.is_always_on_top(); });
         }},
        {"theme", [](auto& m, auto& c, auto& w) { m.theme(c, w); }},
        {"current_monitor", [](auto& m, auto& c, auto& w) { m.current_monitor(c, w); }},
        {"internal_toggle_maximize", [](auto&, auto& c, auto& w) { toggle_maximize(c, w); }},
    };
    if (command == "get_all_windows") {
      nlohmann::json labels = nlohmann::json::array();
      for (const auto& w : call.app.windows()) labels.push_back(w.label());
      call.responder.resolve(std::move(labels));
      return true;
    }
    if (command == "available_monitors") {
      nlohmann::json all = nlohmann::json::array();
      for (const auto& m : core_.backend().monitors()) all.push_back(monitor_json(m));
      call.responder.resolve(std::move(all));
      return true;
    }
    if (command == "primary_monitor") {
      call.responder.resolve(monitor_json(core_.backend().primary_monitor()));
      return true;
    }
    if (command == "monitor_from_point") return monitor_from_point(call), true;
    if (command == "cursor_position") {
      Position at = core_.backend().cursor_position();
      auto primary = core_.backend().primary_monitor();
      call.responder.resolve(physical_position(at, primary ? primary->scale_factor : 1.0));
      return true;
    }
    auto op = window_ops.find(command);
    if (op == window_ops.end()) return false;
    if (auto window = target_window(call)) op->second(*this, call, *window);
    return true;
  }

 private:
  template <class T>
  static nlohmann::json json_of(const T& value) {
    return value;
  }

  static void size(InvokeRequest& call, WindowHandle& w, const std::expected<Size, Error>& size) {
    double scale = w.scale_factor().value_or(1.0);
    answer_with(call, size, [&](Size s) { return physical_size(s, scale); });
  }

  static void position(InvokeRequest& call, WindowHandle& w, const std::expected<Position, Error>& at) {
    double scale = w.scale_factor().value_or(1.0);
    answer_with(call, at, [&](Position p) { return physical_position(p, scale); });
  }

  static void toggle_maximize(InvokeRequest& call, WindowHandle& w) {
    // A window that cannot be resized is not maximized by its drag regions either.
    auto resizable = w.is_resizable();
    if (!resizable) return call.responder.reject(resizable.error().message);
    if (!*resizable) return call.responder.resolve(nullptr);
    answer_with(call, w.toggle_maximize());
  }

  template <class F>
  void native_flag(InvokeRequest& call, WindowHandle& w, F read) {
    with_native(call, w, [&](NativeWindow& n) { call.responder.resolve(read(n)); });
  }

  void theme(InvokeRequest& call, WindowHandle& w) {
    with_native(call, w,
                [&](NativeWindow& n) { call.responder.resolve(n.prefers_dark_theme() ? "dark" : "light"); });
  }

  void current_monitor(InvokeRequest& call, WindowHandle& w) {
    with_native(call, w, [&](NativeWindow& n) { call.responder.resolve(monitor_json(n.current_monitor())); });
  }

  void monitor_from_point(InvokeRequest& call) {
    auto x = args::required<double>(call, "x");
    if (!x) return call.responder.reject(x.error());
    auto y = args::required<double>(call, "y");
    if (!y) return call.responder.reject(y.error());
    for (const auto& m : core_.backend().monitors()) {
      double left = m.position.x * m.scale_factor, top = m.position.y * m.scale_factor;
      if (*x >= left && *x < left + m.size.width * m.scale_factor && *y >= top &&
          *y < top + m.size.height * m.scale_factor) {
        return call.responder.resolve(monitor_json(m));
      }
    }
    call.responder.resolve(nullptr);
  }

  detail::AppCore& core_;
};

}  // namespace

std::unique_ptr<Module> window_module(detail::AppCore& core) { return std::make_unique<WindowModule>(core); }

}  // namespace zv::fw::modules
