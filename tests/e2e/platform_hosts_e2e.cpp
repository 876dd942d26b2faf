// The platform hosts of the end-to-end build: the hosts live under "zelvi.localhost", which resolves to
// loopback, and the test's certificate authority (made by the test at run time, its path handed over in
// ZV_E2E_CA_FILE) is trusted beside the system's. ZV_E2E_APP_HOST, when set, names another app host (one
// that does not resolve, for a platform that cannot be reached). This is the only translation unit in
// which this build differs from the product.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "manifest/platform_hosts.h"
#include "shared-signin/src/api_endpoint.h"

namespace {

std::string_view env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The contents of the file that ZV_E2E_PUBLISHER_KEY_FILE names, read once; empty when it is unset or
// unreadable. Never destroyed, as blocking jobs may still read it while the process ends.
std::string_view publisher_key_file_contents() {
  static const std::string* const contents = [] {
    std::ifstream in{std::string(env_or_empty("ZV_E2E_PUBLISHER_KEY_FILE")), std::ios::binary};
    return new std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return *contents;
}

}  // namespace

namespace zv::hosts {
std::string_view app_host() {
  const std::string_view other = env_or_empty("ZV_E2E_APP_HOST");
  return other.empty() ? "app.zelvi.localhost" : other;
}
std::string_view other_product_host() { return "play.zelvi.localhost"; }
std::string_view maker_domain() { return "zelvi.localhost"; }
std::string_view extra_trusted_ca_file() { return env_or_empty("ZV_E2E_CA_FILE"); }
// The test's publisher, made at run time: its exported OpenPGP key in the file ZV_E2E_PUBLISHER_KEY_FILE,
// its certificate's fingerprint in ZV_E2E_PUBLISHER_CERT_SHA256.
std::string_view publisher_openpgp_key() { return publisher_key_file_contents(); }
std::string_view publisher_certificate_sha256() { return env_or_empty("ZV_E2E_PUBLISHER_CERT_SHA256"); }
}  // namespace zv::hosts

namespace zv::signin {
std::string_view api_base() { return "https://app.zelvi.localhost"; }
std::string_view api_extra_ca_file() { return env_or_empty("ZV_E2E_CA_FILE"); }
}  // namespace zv::signin
