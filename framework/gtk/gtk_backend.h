#pragma once
// The GTK 3 + WebKitGTK 4.1 backend: the GTK main loop on the main thread, one WebKitWebView per window,
// the embedded pages served under the framework's own URI scheme.
#include <memory>

#include <webkit2/webkit2.h>

#include "framework/backend.h"
#include "framework/window.h"

namespace zv::fw::gtk {

std::unique_ptr<Backend> make_backend();

// The WebKitWebView of a routine run by WindowHandle::with_webview() in this backend.
inline WebKitWebView* web_view_of(NativeWebView native) { return static_cast<WebKitWebView*>(native.handle); }

}  // namespace zv::fw::gtk
