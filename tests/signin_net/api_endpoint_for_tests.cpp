#include "tests/signin_net/api_endpoint_for_tests.h"

#include <utility>

#include "shared-signin/src/api_endpoint.h"

namespace zv::signin {
namespace {

// Set by each test before it builds a client; every test runs in a process of its own.
std::string& base_text() {
  static std::string text = "https://127.0.0.1:9";
  return text;
}

std::string& extra_ca_text() {
  static std::string text;
  return text;
}

}  // namespace

std::string_view api_base() { return base_text(); }
std::string_view api_extra_ca_file() { return extra_ca_text(); }

void testing::point_api_at(std::string base, std::string extra_ca_file) {
  base_text() = std::move(base);
  extra_ca_text() = std::move(extra_ca_file);
}

}  // namespace zv::signin
