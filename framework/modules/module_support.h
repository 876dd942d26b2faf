#pragma once
// What the built-in modules share: the window a command is about, and the JSON forms of geometry.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/backend.h"
#include "framework/geometry.h"
#include "framework/invoke.h"

namespace zv::fw::modules {

// The window named by the call's "label" argument, or the calling window when it names none. Rejects the
// call and yields nothing when there is no such window.
std::optional<WindowHandle> target_window(InvokeRequest& call);

// The window's native (modules run on the main thread, where it may be used directly). Rejects the call
// and yields null when the window is gone.
NativeWindow* native_or_reject(InvokeRequest& call, const WindowHandle& window);

// Runs `f` with the window's native, or rejects the call when the window is gone.
template <class F>
void with_native(InvokeRequest& call, const WindowHandle& window, F f) {
  if (NativeWindow* native = native_or_reject(call, window)) f(*native);
}

// Sizes and positions go to the page in physical pixels: logical pixels times the scale factor.
nlohmann::json physical_size(Size size, double scale);
nlohmann::json physical_position(Position position, double scale);
nlohmann::json monitor_json(const Monitor& monitor);
nlohmann::json monitor_json(const std::optional<Monitor>& monitor);

// Answers the call with a window request's result, or with its error's text.
template <class T, class F>
void answer_with(InvokeRequest& call, const std::expected<T, Error>& result, F to_json) {
  if (!result) return call.responder.reject(result.error().message);
  call.responder.resolve(to_json(*result));
}
inline void answer_with(InvokeRequest& call, const std::expected<void, Error>& result) {
  if (!result) return call.responder.reject(result.error().message);
  call.responder.resolve(nullptr);
}

}  // namespace zv::fw::modules
