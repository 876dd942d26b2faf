#pragma once
// A throw-away certificate authority and a server certificate it signed, written as PEM files.
#include <optional>
#include <string>

namespace zv::test {

struct TestCertificateFiles {
  std::string ca_pem;    // the authority's certificate
  std::string cert_pem;  // the server's certificate, then the authority's
  std::string key_pem;   // the server's private key
};

// Makes fresh keys and certificates in `dir` (which must exist). The server certificate names
// "localhost", "*.zelvi.localhost", "app.zelvi.localhost", 127.0.0.1 and ::1 and is valid from an hour
// ago for thirty days. Nothing when OpenSSL fails.
std::optional<TestCertificateFiles> make_test_certificates(const std::string& dir);

}  // namespace zv::test
