#include "tests/support/test_certificates.h"

#include <cstdio>
#include <memory>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace zv::test {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

constexpr const char* kServerNames =
    "DNS:localhost,DNS:*.zelvi.localhost,DNS:app.zelvi.localhost,IP:127.0.0.1,IP:::1";

bool add_extension(X509* cert, X509V3_CTX* context, int nid, const char* value) {
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value);
  if (extension == nullptr) return false;
  const bool added = X509_add_ext(cert, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

bool set_random_serial(X509* cert) {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
  bytes[0] &= 0x7F;  // positive
  BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
  if (number == nullptr) return false;
  const bool set = BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
  BN_free(number);
  return set;
}

// A certificate for `key`, signed by the issuer (itself when none is given).
Cert make_certificate(EVP_PKEY* key, const char* common_name, bool authority, X509* issuer,
                      EVP_PKEY* issuer_key) {
  Cert cert(X509_new());
  if (!cert || X509_set_version(cert.get(), 2) != 1 || !set_random_serial(cert.get())) return nullptr;
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
  if (X509_set_pubkey(cert.get(), key) != 1) return nullptr;
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Zelvi tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name),
                             -1, -1, 0);
  X509* signer = issuer != nullptr ? issuer : cert.get();
  if (X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) != 1) return nullptr;

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, signer, cert.get(), nullptr, nullptr, 0);
  bool ok = add_extension(cert.get(), &context, NID_subject_key_identifier, "hash");
  if (authority) {
    ok = ok && add_extension(cert.get(), &context, NID_basic_constraints, "critical,CA:TRUE") &&
         add_extension(cert.get(), &context, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    ok = ok && add_extension(cert.get(), &context, NID_basic_constraints, "critical,CA:FALSE") &&
         add_extension(cert.get(), &context, NID_key_usage, "critical,digitalSignature") &&
         add_extension(cert.get(), &context, NID_ext_key_usage, "serverAuth") &&
         add_extension(cert.get(), &context, NID_authority_key_identifier, "keyid:always") &&
         add_extension(cert.get(), &context, NID_subject_alt_name, kServerNames);
  }
  if (!ok) return nullptr;
  if (X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) <= 0) return nullptr;
  return cert;
}

bool write_pem(const std::string& path, X509* first, X509* second) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  bool ok = PEM_write_X509(file, first) == 1;
  if (second != nullptr) ok = ok && PEM_write_X509(file, second) == 1;
  return std::fclose(file) == 0 && ok;
}

bool write_key(const std::string& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

std::optional<TestCertificateFiles> make_test_certificates(const std::string& dir) {
  Key authority_key(EVP_EC_gen("P-256"));
  Key server_key(EVP_EC_gen("P-256"));
  if (!authority_key || !server_key) return std::nullopt;
  Cert authority = make_certificate(authority_key.get(), "Zelvi test authority", true, nullptr, nullptr);
  if (!authority) return std::nullopt;
  Cert server = make_certificate(server_key.get(), "localhost", false, authority.get(), authority_key.get());
  if (!server) return std::nullopt;

  TestCertificateFiles files{dir + "/ca.pem", dir + "/cert.pem", dir + "/key.pem"};
  if (!write_pem(files.ca_pem, authority.get(), nullptr) ||
      !write_pem(files.cert_pem, server.get(), authority.get()) ||
      !write_key(files.key_pem, server_key.get())) {
    return std::nullopt;
  }
  return files;
}

}  // namespace zv::test
