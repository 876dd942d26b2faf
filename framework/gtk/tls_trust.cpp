#include "framework/gtk/tls_trust.h"

namespace zv::fw::gtk {

std::expected<void, Error> allow_trusted_certificates(WebKitWebContext* context,
                                                      const std::vector<TrustedCertificates>& trusted) {
  for (const auto& set : trusted) {
    GError* error = nullptr;
    GList* certificates = g_tls_certificate_list_new_from_file(set.pem_file.c_str(), &error);
    if (error || !certificates) {
      std::string reason = error ? error->message : "no certificate in the file";
      g_clear_error(&error);
      g_list_free_full(certificates, g_object_unref);
      return std::unexpected(
          Error("cannot read the trusted certificates " + set.pem_file.string() + ": " + reason));
    }
    for (GList* item = certificates; item; item = item->next) {
      auto* certificate = G_TLS_CERTIFICATE(item->data);
      for (const auto& host : set.hosts) {
        webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
      }
    }
    g_list_free_full(certificates, g_object_unref);
  }
  return {};
}

}  // namespace zv::fw::gtk
