#pragma once
// The framework's page interface: the script that defines the page global `__ZV_FW__` with its modules
// (core with the invoke function, event, window, webview, app, path, image, menu, tray). The application
// carries it in its context's global scripts; the framework injects it into the top frame of every page
// when the configuration switches the global page interface on. Its text is framework/scripts/global_api.js,
// embedded by the build.
#include <string_view>

namespace zv::fw {

std::string_view global_api_script();

}  // namespace zv::fw
