#pragma once
// What the framework keeps of one window: its label, its native window (main thread only, null once the
// window is gone), its event listeners and the page events its page may receive. Shared by every
// WindowHandle of the window.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/backend.h"
#include "framework/window.h"

namespace zv::fw::detail {

class AppCore;

class WindowCore {
 public:
  WindowCore(std::string label, std::weak_ptr<AppCore> app) : label(std::move(label)), app(std::move(app)) {}

  const std::string label;
  const std::weak_ptr<AppCore> app;

  // Main thread only.
  std::unique_ptr<NativeWindow> native;
  std::vector<WindowEventListener> listeners;
  // The page events whose `listen` the access table admitted while the page was at `listen_origin`. An
  // event reaches the page only while it is still at that origin, so a page that was refused `listen`, or
  // one the window navigated to since, gets nothing.
  std::string listen_origin;
  std::unordered_set<std::string> listened_events;
};

}  // namespace zv::fw::detail
