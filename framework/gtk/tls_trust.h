#pragma once
// Certificates the web views trust beyond the system's store, for named hosts only.
#include <expected>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "framework/builder.h"

namespace zv::fw::gtk {

// Reads every PEM file and allows each of its certificates for its hosts on `context`. Fails when a file
// cannot be read or holds no certificate.
std::expected<void, Error> allow_trusted_certificates(WebKitWebContext* context,
                                                      const std::vector<TrustedCertificates>& trusted);

}  // namespace zv::fw::gtk
