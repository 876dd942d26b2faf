#include "framework/local_origin.h"

#include "framework/url/url.h"

namespace zv::fw {

std::string app_page_address(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string address(kAppOrigin);
  address += '/';
  address += path;
  return address;
}

bool is_local_address(std::string_view address) {
  auto parsed = url::parse(address);
  return parsed && is_local_url(*parsed);
}

bool is_local_url(const url::Url& address) {
  return address.scheme == kAppScheme && address.host == "localhost" && !address.port &&
         !address.has_credentials();
}

}  // namespace zv::fw
