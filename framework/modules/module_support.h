#pragma once
// What the built-in modules share: the window a command is about, and the JSON forms of geometry.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/geometry.h"
#include "framework/invoke.h"

namespace zv::fw::modules {

// The window named by the call's "label" argument, or the calling window when it names none. Rejects the
// call and yields nothing when there is no such window.
std::optional<WindowHandle> target_window(InvokeRequest& call);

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
