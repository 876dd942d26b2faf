#pragma once
// The own-page gate: whether a command came from the application's own page in the main window.
#include "framework/window.h"

namespace zv::shell {

// Reads the web view's label and its current address afresh on every call; any problem answers false.
bool is_own_page(const fw::WindowHandle& window);

}  // namespace zv::shell
