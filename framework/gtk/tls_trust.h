#pragma once
// Certificates the web views trust beyond the system's store, for named hosts only.
#include <expected>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "framework/builder.h"

namespace zv::fw::gtk {

class TlsTrust {
 public:
  TlsTrust() = default;
  TlsTrust(const TlsTrust&) = delete;
  TlsTrust& operator=(const TlsTrust&) = delete;
  ~TlsTrust();

  // Reads every PEM file and allows each of its certificates for its hosts on `context`. Fails when a file
  // cannot be read or holds no certificate.
  std::expected<void, Error> apply(WebKitWebContext* context, const std::vector<TrustedCertificates>& trusted);

  // A page load failed on `certificate` for `host`: true (and the certificate allowed for the host) when
  // one of the trusted certificates for that host issued it.
  bool admit_issued(WebKitWebContext* context, const std::string& host, GTlsCertificate* certificate) const;

 private:
  struct Entry {
    std::string host;
    GTlsCertificate* certificate;
  };
  std::vector<Entry> entries_;
};

}  // namespace zv::fw::gtk
