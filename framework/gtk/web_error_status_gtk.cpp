#include "framework/gtk/web_error_status_gtk.h"

#include <array>
#include <optional>

#include <webkit2/webkit2.h>

namespace zv::fw::gtk {

namespace {

using S = WebErrorStatus;

struct Row {
  GQuark (*domain)();
  std::optional<int> code;  // none: every code of the domain not matched by a row above it
  S status;
};

// A load that was cancelled or replaced (by a newer navigation, a download, a navigation that the policy
// ignored, a scheme or type that the web view hands elsewhere) failed at nothing the page could show.
const std::array kErrorRows{
    Row{webkit_network_error_quark, WEBKIT_NETWORK_ERROR_CANCELLED, S::OperationCanceled},
    Row{webkit_network_error_quark, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, S::OperationCanceled},
    Row{webkit_network_error_quark, std::nullopt, S::Unknown},
    Row{webkit_policy_error_quark, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
        S::OperationCanceled},
    Row{webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, S::OperationCanceled},
    Row{webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, S::OperationCanceled},
    Row{webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, S::CannotConnect},
    Row{webkit_policy_error_quark, std::nullopt, S::Unknown},
    Row{webkit_plugin_error_quark, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, S::OperationCanceled},
    Row{webkit_plugin_error_quark, std::nullopt, S::Unknown},
    Row{g_io_error_quark, G_IO_ERROR_CANCELLED, S::OperationCanceled},
    Row{g_io_error_quark, G_IO_ERROR_TIMED_OUT, S::Timeout},
    Row{g_io_error_quark, G_IO_ERROR_HOST_NOT_FOUND, S::HostNameNotResolved},
    Row{g_io_error_quark, G_IO_ERROR_CONNECTION_REFUSED, S::CannotConnect},
    Row{g_io_error_quark, G_IO_ERROR_HOST_UNREACHABLE, S::ServerUnreachable},
    Row{g_io_error_quark, G_IO_ERROR_NETWORK_UNREACHABLE, S::ServerUnreachable},
    Row{g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, S::ConnectionReset},  // also a broken pipe
    Row{g_io_error_quark, G_IO_ERROR_PARTIAL_INPUT, S::ConnectionAborted},    // ended inside the reply
    Row{g_io_error_quark, G_IO_ERROR_NOT_CONNECTED, S::Disconnected},
    Row{g_io_error_quark, G_IO_ERROR_PROXY_FAILED, S::CannotConnect},
    Row{g_io_error_quark, G_IO_ERROR_PROXY_NEED_AUTH, S::CannotConnect},
    Row{g_io_error_quark, G_IO_ERROR_PROXY_AUTH_FAILED, S::CannotConnect},
    Row{g_io_error_quark, std::nullopt, S::Unknown},
    Row{g_resolver_error_quark, std::nullopt, S::HostNameNotResolved},
    Row{g_tls_error_quark, G_TLS_ERROR_BAD_CERTIFICATE, S::CertificateIsInvalid},
    Row{g_tls_error_quark, G_TLS_ERROR_CERTIFICATE_REQUIRED, S::ClientCertificateContainsErrors},
    Row{g_tls_error_quark, G_TLS_ERROR_EOF, S::ConnectionAborted},
    Row{g_tls_error_quark, std::nullopt, S::Unknown},
    Row{soup_session_error_quark, SOUP_SESSION_ERROR_PARSING, S::ErrorHttpInvalidServerResponse},
    Row{soup_session_error_quark, SOUP_SESSION_ERROR_ENCODING, S::ErrorHttpInvalidServerResponse},
    Row{soup_session_error_quark, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, S::RedirectFailed},
    Row{soup_session_error_quark, SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION, S::RedirectFailed},
    Row{soup_session_error_quark, SOUP_SESSION_ERROR_REDIRECT_BAD_URI, S::RedirectFailed},
    Row{soup_session_error_quark, std::nullopt, S::Unknown},
};

// Of several faults of one certificate, the first row that names one of them decides.
struct CertificateRow {
  GTlsCertificateFlags fault;
  S status;
};
const std::array kCertificateRows{
    CertificateRow{G_TLS_CERTIFICATE_REVOKED, S::CertificateRevoked},
    CertificateRow{G_TLS_CERTIFICATE_BAD_IDENTITY, S::CertificateCommonNameIsIncorrect},
    CertificateRow{G_TLS_CERTIFICATE_EXPIRED, S::CertificateExpired},
};

}  // namespace

WebErrorStatus web_error_status_of(const GError* error) {
  if (!error) return S::Unknown;
  for (const Row& row : kErrorRows) {
    if (error->domain == row.domain() && (!row.code || *row.code == error->code)) return row.status;
  }
  return S::Unknown;
}

WebErrorStatus web_error_status_of(GTlsCertificateFlags faults) {
  for (const CertificateRow& row : kCertificateRows) {
    if (faults & row.fault) return row.status;
  }
  return S::CertificateIsInvalid;  // an unknown authority, not yet valid, insecure, or otherwise not valid
}

}  // namespace zv::fw::gtk
