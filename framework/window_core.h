#pragma once
// What the framework keeps of one window: its label, its native window (main thread only, null once the
// window is gone) and its event listeners. Shared by every WindowHandle of the window.
#include <memory>
#include <string>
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
};

}  // namespace zv::fw::detail
