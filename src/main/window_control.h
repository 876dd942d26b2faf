#pragma once
// `zelvi_window_ctl`: the page's way to size, close, raise, frame, maximize or make full-screen its own
// window, since the access table refuses it the framework's window operations.
#include <optional>
#include <string_view>

#include "framework/invoke.h"
#include "framework/responder.h"
#include "framework/window.h"

namespace zv::shell {

inline constexpr const char* kUnknownWindowOp = "zelvi_window_ctl: unknown op";

// Carries out `op` (matched exactly) on `window`; `width` and `height` serve "size" only.
fw::InvokeResult control_window(const fw::WindowHandle& window, std::string_view op,
                                std::optional<double> width, std::optional<double> height);

// The command: takes `op`, `width` and `height`, in that order, for every op, then acts on the calling
// window.
fw::InvokeResult zelvi_window_ctl(fw::InvokeRequest& call);

}  // namespace zv::shell
