#pragma once
// The framework's built-in command modules: path, event, window, webview, app, resources, image and menu.
// There is no tray module.
#include <memory>
#include <vector>

#include "framework/modules/module.h"

namespace zv::fw {

namespace detail {
class AppCore;
}

std::vector<std::unique_ptr<Module>> builtin_modules(detail::AppCore& core);

}  // namespace zv::fw
