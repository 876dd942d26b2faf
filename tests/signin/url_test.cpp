// The hand-off address, its percent-encoding and the return path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/url/url.h"
#include "shared-signin/src/url/handoff_url.h"
#include "shared-signin/src/url/percent_encode.h"
#include "shared-signin/src/url/return_path.h"
#include "tests/signin/api_endpoint_for_tests.h"

namespace zv::signin {
namespace {

// Letters, digits and the four marks in "-._~" pass through; each other byte in the table becomes
// a percent sign and two upper-case hex digits. The work is done byte by byte, not by character:
// U+00E9 is two bytes in UTF-8 and gives "%C3%A9". The last case builds its NUL with a counted
// string, since a plain literal would end there.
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

// Whatever the start address holds, the return path, resolved against the app host as the server's URL
// parser resolves it, stays on the app host.
TEST(NormalizeReturnPath, HostileAddressesStayOnTheAppHost) {
  const auto base = zv::url::parse("https://app.example/app/velto");
  ASSERT_TRUE(base);
  // URL parsers drop tabs and line breaks and read a backslash as a slash in web addresses, so
  // "/\t/host" and "/\\host" would both name a new host. "/.//evil.example/x" may stay: its second
  // character is a dot, so it is read as a path.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://app.example/\\evil.example/x", "/evil.example/x"},
      {"https://app.example/\\\\evil.example/x", "/evil.example/x"},
      {"https://app.example\\/\\/evil.example/x", "/evil.example/x"},
      {"/\t/evil.example/x", "/evil.example/x"},
      {"/\n/evil.example/x", "/evil.example/x"},
      {"/\r\n/evil.example/x", "/evil.example/x"},
      {"\t//evil.example/x", "/evil.example/x"},
      {"/\t\\evil.example/x", "/evil.example/x"},
      {"/\\/evil.example/x", "/evil.example/x"},
      {"//\\evil.example/x", "/evil.example/x"},
      {"https://app.example/\t/\t/evil.example", "/evil.example"},
      {"ht\ttps://app.example//evil.example", "/evil.example"},
      {"https:\t//app.example//evil.example", "/evil.example"},
      {"/.//evil.example/x", "/.//evil.example/x"},
      {"/a\\b", "/a\\b"},  // a backslash further in names a path on the app host
  };
  for (const auto& [address, path] : cases) {
    const std::string normalized = normalize_return_path(address);
    EXPECT_EQ(normalized, path) << address;
    const auto resolved = zv::url::parse(normalized, &*base);
    ASSERT_TRUE(resolved) << address;
    EXPECT_EQ(resolved->host, "app.example") << address << " resolves to " << resolved->href();
  }
}

// Ticket and path are encoded separately, so a "&" in the path's own query becomes "%26" and
// cannot end the next parameter.
TEST(HandoffUrl, JoinsTicketAndReturnPath) {
  testing::api_base_value() = "https://app.example";
  EXPECT_EQ(
      handoff_url("t+/=k", "/app/velto?standalone=1&sv=1.0.0.8"),
      "https://app.example/api/sso/session?ticket=t%2B%2F%3Dk&next=%2Fapp%2Fvelto%3Fstandalone%3D1%26sv%3D1.0.0.8");
  // Empty values keep their parameter names, and an empty path is not turned into "/" here.
  EXPECT_EQ(handoff_url("abc", ""), "https://app.example/api/sso/session?ticket=abc&next=");
  EXPECT_EQ(handoff_url("", "/"), "https://app.example/api/sso/session?ticket=&next=%2F");
}

}  // namespace
}  // namespace zv::signin
