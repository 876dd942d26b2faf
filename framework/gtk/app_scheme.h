#pragma once
// The framework's local origin in WebKit: the URI scheme under which the application's embedded pages are
// served, answered from the context's asset table.
#include <webkit2/webkit2.h>

#include "framework/context.h"

namespace zv::fw::gtk {

// Registers the scheme on `context` and marks it secure (a secure context for its pages) and open to the
// pages' own requests (fetch, XHR). `assets` must outlive the context's use.
void register_app_scheme(WebKitWebContext* context, const AssetTable* assets);

}  // namespace zv::fw::gtk
