// The sign-in API endpoint of the test executables: the loopback server that a test starts, whose address
// is only known at run time.
#include "tests/signin/api_endpoint_for_tests.h"

namespace zv::signin {
namespace testing {
std::string& api_base_value() {
  static std::string value = "https://127.0.0.1:9";
  return value;
}
std::string& api_extra_ca_file_value() {
  static std::string value;
  return value;
}
}  // namespace testing

std::string_view api_base() { return testing::api_base_value(); }
std::string_view api_extra_ca_file() { return testing::api_extra_ca_file_value(); }

}  // namespace zv::signin
