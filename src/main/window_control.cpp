#include "src/main/window_control.h"

#include <string>

#include "framework/error.h"
#include "framework/invoke_args.h"
#include "src/main/window_size.h"

namespace zv::shell {
namespace {

fw::InvokeResult answer(std::expected<void, fw::Error> done) {
  if (!done) return std::unexpected(done.error().message);
  return nullptr;
}

// A full-screen or maximized window first returns to its ordinary state, so that the size takes effect;
// only the size itself can fail the command.
fw::InvokeResult resize(const fw::WindowHandle& window, std::optional<double> width,
                        std::optional<double> height) {
  (void)window.set_fullscreen(false);
  (void)window.unmaximize();
  if (auto sized = window.set_size(bounded_size(width, height, kControlSizeRule)); !sized)
    return std::unexpected(sized.error().message);
  (void)window.center();
  return nullptr;
}

}  // namespace

fw::InvokeResult control_window(const fw::WindowHandle& window, std::string_view op,
                                std::optional<double> width, std::optional<double> height) {
  if (op == "size") return resize(window, width, height);
  if (op == "close") return answer(window.close());
  if (op == "front") {
    (void)window.show();
    return answer(window.set_focus());
  }
  if (op == "framed") return answer(window.set_decorations(true));
  if (op == "frameless") return answer(window.set_decorations(false));
  if (op == "maximize") return answer(window.maximize());
  if (op == "fullscreen") return answer(window.set_fullscreen(true));
  return std::unexpected(kUnknownWindowOp);
}

fw::InvokeResult zelvi_window_ctl(fw::InvokeRequest& call) {
  auto op = fw::args::required<std::string>(call, "op");
  ZV_TRY(op);
  auto width = fw::args::optional<double>(call, "width");
  ZV_TRY(width);
  auto height = fw::args::optional<double>(call, "height");
  ZV_TRY(height);
  return control_window(call.webview.window, *op, *width, *height);
}

}  // namespace zv::shell
