#pragma once
// The own-page gate: whether a command came from the application's own page in the main window.
#include "framework/invoke.h"
#include "framework/window.h"

namespace zv::shell {

// Reads the web view's label and its current address afresh on every call; any problem answers false.
bool is_own_page(const fw::WindowHandle& window);
// The same for a call that runs on the main thread as it arrives: the label and the address that the
// framework read for the call a moment ago on this thread, so no navigation can have come in between.
bool is_own_page(const fw::CallingWebview& caller);

}  // namespace zv::shell
