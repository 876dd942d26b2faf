// The product's platform hosts. ZV_APP_HOST, ZV_OTHER_PRODUCT_HOST and ZV_MAKER_DOMAIN are build settings
// (CMake cache variables of the same names).
#include "manifest/platform_hosts.h"
#include "shared-signin/src/api_endpoint.h"

namespace zv::hosts {
std::string_view app_host() { return ZV_APP_HOST; }
std::string_view other_product_host() { return ZV_OTHER_PRODUCT_HOST; }
std::string_view maker_domain() { return ZV_MAKER_DOMAIN; }
std::string_view extra_trusted_ca_file() { return {}; }
}  // namespace zv::hosts

namespace zv::signin {
std::string_view api_base() { return "https://" ZV_APP_HOST; }
std::string_view api_extra_ca_file() { return {}; }
}  // namespace zv::signin
