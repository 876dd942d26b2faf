#pragma once
// The sign-in API endpoint of this test executable: each test points it at its own loopback server.
#include <string>

namespace zv::signin::testing {

// api_base() then gives `base`, api_extra_ca_file() gives `extra_ca_file` (empty: no extra authority).
void point_api_at(std::string base, std::string extra_ca_file);

}  // namespace zv::signin::testing
