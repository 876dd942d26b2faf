#pragma once
// Noticing a sign-out everywhere made by any of the platform's applications (this one included): when the
// sign-out marker holds a stamp newer than the last one handled, the main window's browsing data is
// cleared and the window goes back to the start address. A thread checks every 1.5 s, and the main
// window checks whenever it gains the focus.
#include <chrono>
#include <string>

#include "framework/window.h"

namespace zv::shell {

inline constexpr std::chrono::milliseconds kSignoutWatchPeriod{1500};

// One check. True while the window's web view can still be reached (keep watching), false once it
// cannot or a navigation was refused.
bool check_signed_out_elsewhere(const fw::WindowHandle& window, const std::string& target);

// The watcher thread's body: a check every period until one returns false.
void signout_watcher(fw::WindowHandle window, std::string target,
                     std::chrono::milliseconds period = kSignoutWatchPeriod);

// The main window's event handler: checks when the window gains the focus, ignores every other event.
void focus_signout_hook(const fw::WindowHandle& window, const std::string& target,
                        const fw::WindowEvent& event);

// Registers the focus hook on `window` (a failure to register is ignored) and starts the detached watcher
// thread (a thread that cannot be made is fatal), both with their own copy of `target`.
void start_signout_watchers(const fw::WindowHandle& window, const std::string& target);

}  // namespace zv::shell
