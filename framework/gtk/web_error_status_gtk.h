#pragma once
// The WebView2 web-error status of a failed load as WebKitGTK reports it: by the error of `load-failed`
// (WebKit's own domains, GIO, the resolver, TLS, libsoup) or by the certificate faults of
// `load-failed-with-tls-errors`. One table holds both mappings.
#include <gio/gio.h>

#include "framework/web_error_status.h"

namespace zv::fw::gtk {

WebErrorStatus web_error_status_of(const GError* error);
WebErrorStatus web_error_status_of(GTlsCertificateFlags faults);

}  // namespace zv::fw::gtk
