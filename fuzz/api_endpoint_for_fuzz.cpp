// The sign-in library asks the application for its API endpoint; the harnesses make no request.
#include "shared-signin/src/api_endpoint.h"

namespace zv::signin {
std::string_view api_base() { return "https://api.fuzz.invalid"; }
std::string_view api_extra_ca_file() { return {}; }
}  // namespace zv::signin
