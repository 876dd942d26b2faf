// The platform hosts for the manifest tests, which link the command access table. Test values of our own;
// the product's are in src/main/platform_hosts.cpp.
#include "manifest/platform_hosts.h"

namespace zv::hosts {

std::string_view app_host() { return "app.zelvi.test"; }
std::string_view other_product_host() { return "play.zelvi.test"; }
std::string_view maker_domain() { return "zelvi.test"; }
std::string_view extra_trusted_ca_file() { return {}; }

}  // namespace zv::hosts
