#pragma once
// The framework's own local origin, from which it serves the application's embedded pages.
#include <string>
#include <string_view>

namespace zv::url {
struct Url;
}

namespace zv::fw {

inline constexpr std::string_view kAppScheme = "zv-app";
inline constexpr std::string_view kAppOrigin = "zv-app://localhost";

// "index.html" or "/index.html" -> "zv-app://localhost/index.html".
std::string app_page_address(std::string_view path);

// The address, in the serialized form a web view reports, is one of the local origin's pages: a check of
// its front that needs no parse.
inline bool starts_with_local_page(std::string_view address) {
  return address.starts_with(kAppOrigin) && address.substr(kAppOrigin.size()).starts_with('/');
}

// The address is one of the local origin's pages (scheme and host compared as parsed).
bool is_local_address(std::string_view address);
// The same, for an address already parsed.
bool is_local_url(const url::Url& address);

}  // namespace zv::fw
