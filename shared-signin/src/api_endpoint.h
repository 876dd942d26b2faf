#pragma once
// Where the sign-in API lives. The application that links the library defines these (the shell in its
// platform-hosts translation unit), so every desktop application chooses its own build setting.
#include <string_view>

namespace zv::signin {

// "https://<app host>" with no trailing '/'; request paths are appended to it.
std::string_view api_base();
// A PEM file of extra certificate authorities to trust beside the system store, or empty.
std::string_view api_extra_ca_file();

}  // namespace zv::signin
