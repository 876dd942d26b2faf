#pragma once
// Lets a test point the sign-in library at its own loopback server.
#include <string>
#include <utility>

#include "shared-signin/src/api_endpoint.h"

namespace zv::signin::testing {
std::string& api_base_value();
std::string& api_extra_ca_file_value();

// api_base() then gives `base`, api_extra_ca_file() gives `extra_ca_file` (empty: no extra authority).
inline void point_api_at(std::string base, std::string extra_ca_file) {
  api_base_value() = std::move(base);
  api_extra_ca_file_value() = std::move(extra_ca_file);
}
}  // namespace zv::signin::testing
