// The one table from WebKitGTK's load errors and certificate faults to WebView2's web-error statuses.
#include <gtest/gtest.h>

#include <webkit2/webkit2.h>

#include "framework/gtk/web_error_status_gtk.h"

namespace zv::fw::gtk {
namespace {

using S = WebErrorStatus;

// One row of the load error table: the domain and code that identify a GError, and the status
// expected for that pair. The domain belongs to the key because codes are plain integers that
// repeat from one domain to the next.
struct ErrorCase {
  GQuark domain;
  int code;
  S status;
};

TEST(WebErrorStatus, LoadErrorsMapToTheirStatus) {
  // The domain names are macros that call quark functions, so the rows get their values at run
  // time and the table cannot be constexpr.
  const ErrorCase cases[] = {
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, S::HostNameNotResolved},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, S::HostNameNotResolved},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, S::HostNameNotResolved},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, S::CannotConnect},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, S::Timeout},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, S::ServerUnreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, S::ServerUnreachable},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, S::ConnectionReset},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, S::ConnectionAborted},
      {G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, S::Disconnected},
      {G_IO_ERROR, G_IO_ERROR_FAILED, S::Unknown},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, S::CertificateIsInvalid},
      {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, S::ClientCertificateContainsErrors},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, S::Unknown},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, S::ErrorHttpInvalidServerResponse},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, S::RedirectFailed},
      // Cancelled, or replaced by a policy decision (a download, an ignored navigation): nothing to show.
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, S::OperationCanceled},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, S::OperationCanceled},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
       S::OperationCanceled},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, S::OperationCanceled},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, S::OperationCanceled},
      {WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, S::OperationCanceled},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, S::CannotConnect},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, S::Unknown},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT, S::Unknown},
      {g_quark_from_static_string("some-other-domain"), 7, S::Unknown},
  };
  for (const auto& c : cases) {
    // The loop owns this error and frees it at the end of the round. The checks are EXPECT and not
    // ASSERT, so a mismatch still reaches the free and the remaining rows.
    GError* error = g_error_new_literal(c.domain, c.code, "x");
    EXPECT_EQ(web_error_status_of(error), c.status) << g_quark_to_string(c.domain) << " " << c.code;
    g_error_free(error);
  }
  // The cast gives the null pointer the type of the error overload. A load that failed without an
  // error object must yield Unknown.
  EXPECT_EQ(web_error_status_of(static_cast<const GError*>(nullptr)), S::Unknown);
}

// Certificate faults are a bit set, so several can be present at once while only one status comes
// out. The last three rows fix the order of precedence: a wrong identity wins over the others,
// then expiry, then the general invalid status. EXPIRED with BAD_IDENTITY therefore gives
// CertificateCommonNameIsIncorrect, and UNKNOWN_CA with EXPIRED gives CertificateExpired.
TEST(WebErrorStatus, CertificateFaultsMapToTheirStatus) {
  // The first member is an int because joining two of these C flags with | yields an int in C++.
  // The check casts it back to the flag type, which also selects the overload for certificates.
  const std::pair<int, S> cases[] = {
      {G_TLS_CERTIFICATE_BAD_IDENTITY, S::CertificateCommonNameIsIncorrect},
      {G_TLS_CERTIFICATE_EXPIRED, S::CertificateExpired},
      {G_TLS_CERTIFICATE_REVOKED, S::CertificateRevoked},
      {G_TLS_CERTIFICATE_UNKNOWN_CA, S::CertificateIsInvalid},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, S::CertificateIsInvalid},
      {G_TLS_CERTIFICATE_INSECURE, S::CertificateIsInvalid},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, S::CertificateIsInvalid},
      {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY, S::CertificateCommonNameIsIncorrect},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_BAD_IDENTITY, S::CertificateCommonNameIsIncorrect},
      {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_EXPIRED, S::CertificateExpired},
  };
  for (const auto& [faults, status] : cases) {
    EXPECT_EQ(web_error_status_of(static_cast<GTlsCertificateFlags>(faults)), status) << faults;
  }
}

}  // namespace
}  // namespace zv::fw::gtk
