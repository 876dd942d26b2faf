// The platform hosts of the end-to-end build: the hosts live under "zelvi.localhost", which resolves to
// loopback, and the test's certificate authority (made by the test at run time, its path handed over in
// ZV_E2E_CA_FILE) is trusted beside the system's. This is the only translation unit in which this build
// differs from the product.
#include <cstdlib>

#include "manifest/platform_hosts.h"
#include "shared-signin/src/api_endpoint.h"

namespace {

std::string_view env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

namespace zv::hosts {
std::string_view app_host() { return "app.zelvi.localhost"; }
std::string_view other_product_host() { return "play.zelvi.localhost"; }
std::string_view maker_domain() { return "zelvi.localhost"; }
std::string_view extra_trusted_ca_file() { return env_or_empty("ZV_E2E_CA_FILE"); }
}  // namespace zv::hosts

namespace zv::signin {
std::string_view api_base() { return "https://app.zelvi.localhost"; }
std::string_view api_extra_ca_file() { return env_or_empty("ZV_E2E_CA_FILE"); }
}  // namespace zv::signin
