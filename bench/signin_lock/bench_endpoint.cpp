// The benchmark makes no request; the library only needs the endpoint to be defined.
#include "shared-signin/src/api_endpoint.h"

namespace zv::signin {
std::string_view api_base() { return "https://127.0.0.1:9"; }
std::string_view api_extra_ca_file() { return {}; }
}  // namespace zv::signin
