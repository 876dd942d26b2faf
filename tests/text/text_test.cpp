// The text unit's three readings of ill-formed UTF-8, its UTF-16LE conversion and its White_Space rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf16.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace {

using namespace zv::text;

std::vector<char32_t> read_all(std::string_view bytes, char32_t (*decode)(std::string_view, std::size_t&)) {
  std::vector<char32_t> out;
  for (std::size_t pos = 0; pos < bytes.size();) out.push_back(decode(bytes, pos));
  return out;
}

struct Utf8Case {
  std::string bytes;
  std::vector<char32_t> replaced;  // decode: one U+FFFD per maximal ill-formed subpart
  std::vector<char32_t> raw;       // decode_raw: each byte of an ill-formed sequence as U+DC00 + byte
};

constexpr char32_t R = utf8::kReplacement;

const std::vector<Utf8Case> kUtf8Cases = {
    {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}, {'a', 0xE9, 0x20AC, 0x1F600}},
    {std::string("\0", 1), {0}, {0}},
    {"\xEF\xBF\xBD", {R}, {R}},                             // a U+FFFD in the text is text
    {"\x80", {R}, {0xDC80}},                                // a lone continuation byte
    {"\xC0\xAF", {R, R}, {0xDCC0, 0xDCAF}},                 // overlong: C0 never starts a sequence
    {"\xE0\x80\x80", {R, R, R}, {0xDCE0, 0xDC80, 0xDC80}},  // overlong three-byte form
    {"\xED\xA0\x80", {R, R, R}, {0xDCED, 0xDCA0, 0xDC80}},  // a surrogate
    {"\xF4\x90\x80\x80", {R, R, R, R}, {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},  // above U+10FFFF
    {"\xE2\x82"
     "A",
     {R, 'A'},
     {0xDCE2, 0xDC82, 'A'}},                          // truncated: one maximal subpart
    {"\xF0\x9F\x98", {R}, {0xDCF0, 0xDC9F, 0xDC98}},  // truncated at the end
    {"\xF5\x80", {R, R}, {0xDCF5, 0xDC80}},
};

TEST(TextUtf8, EachRuleReadsIllFormedSequencesItsOwnWay) {
  for (const auto& c : kUtf8Cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(read_all(c.bytes, utf8::decode), c.replaced);
    EXPECT_EQ(read_all(c.bytes, utf8::decode_raw), c.raw);
    // Strict reading refuses exactly the texts the other two read with a stand-in, and stays put.
    const bool well_formed = c.raw == c.replaced;
    EXPECT_EQ(utf8::is_valid(c.bytes), well_formed);
    std::size_t at = 0;
    while (at < c.bytes.size() && utf8::decode_strict(c.bytes, at)) {
    }
    EXPECT_EQ(at == c.bytes.size(), well_formed);
    // Replacing makes the text valid and reads back as `decode` read it.
    const std::string valid = utf8::to_valid(c.bytes);
    EXPECT_TRUE(utf8::is_valid(valid));
    EXPECT_EQ(read_all(valid, utf8::decode), c.replaced);
  }
  std::size_t end = 3;
  EXPECT_EQ(utf8::decode_strict("abc", end), std::nullopt);
  EXPECT_EQ(end, 3u);
}

TEST(TextUtf8, AppendWritesEachLengthAndTheLastSequenceIsFoundFromTheEnd) {
  std::string out;
  for (char32_t cp : {U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'})
    utf8::append(out, cp);
  EXPECT_EQ(out, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(read_all(out, utf8::decode),
            (std::vector<char32_t>{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}));
  EXPECT_EQ(utf8::last_sequence(out)->code_point, 0x10FFFFu);
  EXPECT_EQ(utf8::last_sequence("a\xF4\x8F\xBF"), std::nullopt);  // ends inside a sequence
  EXPECT_EQ(utf8::last_sequence(""), std::nullopt);
}

TEST(TextUtf16, ConvertsBothWaysAndRefusesWhatHasNoOtherForm) {
  const std::string utf8 = "A\xC3\xA9\xF0\x9F\x98\x80";
  const std::string utf16le("A\0\xE9\0\x3D\xD8\x00\xDE", 8);
  std::string out;
  ASSERT_TRUE(utf16::append_utf16le(out, utf8));
  EXPECT_EQ(out, utf16le);
  std::string back;
  ASSERT_TRUE(utf16::append_utf8_of_utf16le(back, utf16le));
  EXPECT_EQ(back, utf8);

  std::string ignored;
  EXPECT_EQ(utf16::append_utf16le(ignored, "a\xED\xA0\x80").error(), utf16::Utf16Failure::NotUtf8);
  const std::vector<std::pair<std::string, utf16::Utf16Failure>> refused = {
      {std::string("A\0B", 3), utf16::Utf16Failure::OddLength},
      {std::string("\x3D\xD8", 2), utf16::Utf16Failure::UnpairedSurrogate},  // high at the end
      {std::string("\x3D\xD8"
                   "A\0",
                   4),
       utf16::Utf16Failure::UnpairedSurrogate},                                      // high, no low
      {std::string("\x00\xDE\x3D\xD8", 4), utf16::Utf16Failure::UnpairedSurrogate},  // low first
  };
  for (const auto& [bytes, failure] : refused) {
    ignored.clear();
    EXPECT_EQ(utf16::append_utf8_of_utf16le(ignored, bytes).error(), failure)
        << testing::PrintToString(bytes);
  }
}

TEST(TextWhiteSpace, TrimsEveryWhiteSpaceCharacterAndStopsAtIllFormedBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" \t\n\v\f\r x y \r\n", "x y"},
      {"\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A"
       "x"
       "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF"
       "\xE2\x81\x9F\xE3\x80\x80",
       "x"},
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},  // U+200B ZERO WIDTH SPACE is not White_Space
      {"\xEF\xBB\xBF"
       "x",
       "\xEF\xBB\xBF"
       "x"},                      // nor is U+FEFF
      {" \xA0 ", "\xA0"},         // a lone byte is not a space
      {" \xE3\x80", "\xE3\x80"},  // nor a truncated U+3000
      {"\xE3\x80\x80 \t", ""},
  };
  for (const auto& [input, trimmed] : cases) EXPECT_EQ(trim_white_space(input), trimmed) << input;
  EXPECT_FALSE(is_white_space(0x180E));  // no longer White_Space
  EXPECT_FALSE(is_white_space(0x200B));
}

}  // namespace
