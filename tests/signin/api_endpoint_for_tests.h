#pragma once
// Lets a test point the sign-in library at its own loopback server.
#include <string>

#include "shared-signin/src/api_endpoint.h"

namespace zv::signin::testing {
std::string& api_base_value();
std::string& api_extra_ca_file_value();
}  // namespace zv::signin::testing
