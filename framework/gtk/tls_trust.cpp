#include "framework/gtk/tls_trust.h"

namespace zv::fw::gtk {

TlsTrust::~TlsTrust() {
  for (auto& entry : entries_) g_object_unref(entry.certificate);
}

std::expected<void, Error> TlsTrust::apply(WebKitWebContext* context, const std::vector<TrustedCertificates>& trusted) {
  for (const auto& set : trusted) {
    GError* error = nullptr;
    GList* certificates = g_tls_certificate_list_new_from_file(set.pem_file.c_str(), &error);
    if (error || !certificates) {
      std::string reason = error ? error->message : "no certificate in the file";
      g_clear_error(&error);
      g_list_free_full(certificates, g_object_unref);
      return std::unexpected(Error("cannot read the trusted certificates " + set.pem_file.string() + ": " + reason));
    }
    for (GList* item = certificates; item; item = item->next) {
      auto* certificate = G_TLS_CERTIFICATE(item->data);
      for (const auto& host : set.hosts) {
        webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
        entries_.push_back({host, G_TLS_CERTIFICATE(g_object_ref(certificate))});
      }
    }
    g_list_free_full(certificates, g_object_unref);
  }
  return {};
}

bool TlsTrust::admit_issued(WebKitWebContext* context, const std::string& host, GTlsCertificate* certificate) const {
  for (const auto& entry : entries_) {
    if (entry.host != host) continue;
    GSocketConnectable* identity = g_network_address_new(host.c_str(), 443);
    GTlsCertificateFlags flags = g_tls_certificate_verify(certificate, identity, entry.certificate);
    g_object_unref(identity);
    if (flags == 0) {
      webkit_web_context_allow_tls_certificate_for_host(context, certificate, host.c_str());
      return true;
    }
  }
  return false;
}

}  // namespace zv::fw::gtk
