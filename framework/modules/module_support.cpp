#include "framework/modules/module_support.h"

#include <cmath>

#include "framework/app_core.h"
#include "framework/invoke_args.h"

namespace zv::fw::modules {

namespace {
constexpr std::string_view kNoWindowText = "window not found";
}

std::optional<WindowHandle> target_window(InvokeRequest& call) {
  auto label = args::optional<std::string>(call, "label");
  if (!label) {
    call.responder.reject(label.error());
    return std::nullopt;
  }
  if (!*label) return call.webview.window;
  if (auto window = call.app.get_window(**label)) return window;
  call.responder.reject(std::string(kNoWindowText));
  return std::nullopt;
}

NativeWindow* native_or_reject(InvokeRequest& call, const WindowHandle& window) {
  NativeWindow* native = detail::AppCore::native_of(window);
  if (!native) call.responder.reject(detail::window_closed_text(window.label()));
  return native;
}

nlohmann::json physical_size(Size size, double scale) {
  return {{"width", std::lround(size.width * scale)}, {"height", std::lround(size.height * scale)}};
}

nlohmann::json physical_position(Position position, double scale) {
  return {{"x", std::lround(position.x * scale)}, {"y", std::lround(position.y * scale)}};
}

nlohmann::json monitor_json(const Monitor& m) {
  return {
      {"name", m.name},
      {"size", physical_size(m.size, m.scale_factor)},
      {"position", physical_position(m.position, m.scale_factor)},
      {"workArea",
       {{"position", physical_position(m.work_position, m.scale_factor)},
        {"size", physical_size(m.work_size, m.scale_factor)}}},
      {"scaleFactor", m.scale_factor},
  };
}

nlohmann::json monitor_json(const std::optional<Monitor>& monitor) {
  return monitor ? monitor_json(*monitor) : nlohmann::json(nullptr);
}

}  // namespace zv::fw::modules
