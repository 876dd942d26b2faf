// The platform hosts of the unit tests and benchmarks: the same reserved example domain as the product's
// defaults. The sign-in API is named but never reached from these executables.
#include "manifest/platform_hosts.h"
#include "shared-signin/src/api_endpoint.h"

namespace zv::hosts {
std::string_view app_host() { return "app.zelvi.example"; }
std::string_view other_product_host() { return "play.zelvi.example"; }
std::string_view maker_domain() { return "zelvi.example"; }
std::string_view extra_trusted_ca_file() { return {}; }
// No publisher: the verifiers' tests hand their own signer to each check.
std::string_view publisher_openpgp_key() { return {}; }
std::string_view publisher_certificate_sha256() { return {}; }
}  // namespace zv::hosts

namespace zv::signin {
std::string_view api_base() { return "https://app.zelvi.example"; }
std::string_view api_extra_ca_file() { return {}; }
}  // namespace zv::signin
