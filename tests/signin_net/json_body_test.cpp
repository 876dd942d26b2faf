// The request bodies' JSON writer: compact, in the order given, strings escaped by the JSON rules and
// UTF-8 written as it is.
#include <gtest/gtest.h>

#include <string>

#include "shared-signin/src/net/json_body.h"

namespace zv::signin {
namespace {

struct EscapeCase {
  const char* name;
  std::string value;
  std::string written;  // the value as it appears in the body
};

class JsonBodyEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonBodyEscaping, EscapesOnlyQuoteBackslashAndControls) {
  const EscapeCase& c = GetParam();
  JsonBody body;
  body.add_string("k", c.value);
  const auto text = std::move(body).finish();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->data(), text->size()), "{\"k\":" + c.written + "}");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonBodyEscaping,
    ::testing::Values(EscapeCase{"plain", "abc-._~/+=", "\"abc-._~/+=\""}, EscapeCase{"empty", "", "\"\""},
                      EscapeCase{"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      EscapeCase{"short_escapes", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
                      EscapeCase{"other_controls", std::string("\x00\x01\x1f", 3),
                                 "\"\\u0000\\u0001\\u001f\""},
                      EscapeCase{"delete_is_not_a_control_in_json", "\x7f", "\"\x7f\""},
                      EscapeCase{"two_byte_utf8", "\xC3\xA9", "\"\xC3\xA9\""},
                      EscapeCase{"three_byte_utf8", "\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
                      EscapeCase{"four_byte_utf8", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
                      EscapeCase{"line_and_paragraph_separators", "\xE2\x80\xA8\xE2\x80\xA9",
                                 "\"\xE2\x80\xA8\xE2\x80\xA9\""},
                      EscapeCase{"mixed", "\xD9\x88\"\n", "\"\xD9\x88\\\"\\n\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonBody, KeepsMembersInTheOrderGivenWithoutWhiteSpace) {
  JsonBody body;
  body.add_bool("everywhere", true).add_string("refreshToken", "r");
  const auto text = std::move(body).finish();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->data(), text->size()), R"({"everywhere":true,"refreshToken":"r"})");
}

TEST(JsonBody, RefusesTextThatIsNotUtf8) {
  for (const std::string bad : {"\x80", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF"}) {
    JsonBody body;
    body.add_string("k", bad);
    EXPECT_FALSE(std::move(body).finish().has_value()) << "bytes of length " << bad.size();
  }
}

}  // namespace
}  // namespace zv::signin
