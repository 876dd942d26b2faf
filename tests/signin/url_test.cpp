// The hand-off address, its percent-encoding and the return path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared-signin/src/url/handoff_url.h"
#include "shared-signin/src/url/percent_encode.h"
#include "shared-signin/src/url/return_path.h"
#include "tests/signin/api_endpoint_for_tests.h"

namespace zv::signin {
namespace {

TEST(PercentEncode, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"/a b?c=1", "%2Fa%20b%3Fc%3D1"},
      {"-._~", "-._~"},
      {"AZaz09", "AZaz09"},
      {"\xC3\xA9", "%C3%A9"},
      {"+/=", "%2B%2F%3D"},
      {"&#%", "%26%23%25"},
      {std::string(1, '\0') + "\x7f\xff", "%00%7F%FF"},
  };
  for (const auto& [text, encoded] : cases) EXPECT_EQ(percent_encode(text), encoded) << text;
}

TEST(NormalizeReturnPath, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://app.example/app/x?y=1#z", "/app/x?y=1#z"},
      {"https://app.example", "/"},
      {"https://app.example?a=1", "/?a=1"},
      {"https://app.example#top", "/#top"},
      {"https://app.example//other/path", "/other/path"},
      {"https://app.example///other/path", "/other/path"},
      {"https://user:pw@app.example:8443/p", "/p"},
      {"/a/b", "/a/b"},
      {"abc", "/"},
      {"", "/"},
      {"  /a  ", "/a"},
      {"\xC2\xA0\t/a\xE3\x80\x80\n", "/a"},
      {"https://app.example/p?u=a://b/c", "/p?u=a://b/c"},
      {"/p?u=a://b/c", "/c"},
      {"//", "/"},
      {"?q", "/?q"},
      {"#//x", "/#//x"},
      {"https://app.example/%2F%2e?x=%20", "/%2F%2e?x=%20"},  // nothing decoded
  };
  for (const auto& [address, path] : cases) EXPECT_EQ(normalize_return_path(address), path) << address;
}

TEST(HandoffUrl, JoinsTicketAndReturnPath) {
  testing::api_base_value() = "https://app.example";
  EXPECT_EQ(handoff_url("t+/=k", "/app/velto?standalone=1&sv=1.0.0.8"),
            "https://app.example/api/sso/session?ticket=t%2B%2F%3Dk&next=%2Fapp%2Fvelto%3Fstandalone%3D1%26sv%3D1.0.0.8");
  EXPECT_EQ(handoff_url("abc", ""), "https://app.example/api/sso/session?ticket=abc&next=");
  EXPECT_EQ(handoff_url("", "/"), "https://app.example/api/sso/session?ticket=&next=%2F");
}

}  // namespace
}  // namespace zv::signin
