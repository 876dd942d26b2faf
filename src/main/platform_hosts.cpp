// The product's platform hosts and trusted publisher. ZV_APP_HOST, ZV_OTHER_PRODUCT_HOST, ZV_MAKER_DOMAIN
// and ZV_PUBLISHER_CERT_SHA256 are build settings (CMake cache variables of the same names); the
// publisher's OpenPGP key is the file that ZV_PUBLISHER_OPENPGP_KEY names, built in as
// zv::hosts::publisher_openpgp_key.
#include "manifest/platform_hosts.h"
#include "shared-signin/src/api_endpoint.h"

namespace zv::hosts {
std::string_view app_host() { return ZV_APP_HOST; }
std::string_view other_product_host() { return ZV_OTHER_PRODUCT_HOST; }
std::string_view maker_domain() { return ZV_MAKER_DOMAIN; }
std::string_view extra_trusted_ca_file() { return {}; }
std::string_view publisher_certificate_sha256() { return ZV_PUBLISHER_CERT_SHA256; }
}  // namespace zv::hosts

namespace zv::signin {
std::string_view api_base() { return "https://" ZV_APP_HOST; }
std::string_view api_extra_ca_file() { return {}; }
}  // namespace zv::signin
