// The platform hosts of this test executable: the maker's domain with the app host and the other product
// host under it, as in the product.
#include "manifest/platform_hosts.h"

namespace zv::hosts {

std::string_view app_host() { return "app.zelvi.example"; }
std::string_view other_product_host() { return "play.zelvi.example"; }
std::string_view maker_domain() { return "zelvi.example"; }
std::string_view extra_trusted_ca_file() { return ""; }

}  // namespace zv::hosts
