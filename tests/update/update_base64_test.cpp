#include "src/main/update_base64.h"

#include <gtest/gtest.h>

#include <random>

#include "framework/bridge/base64.h"

namespace zv::shell {
namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(UpdateBase64, DecodesAsPagesWriteIt) {
  struct Case {
    std::string data;
    std::expected<std::string, std::string> bytes;
  };
  const Case cases[] = {
      {"QUJD", "ABC"},
      {"QUJ", "AB"},
      {"QQ", "A"},
      {"Q", ""},  // a lone trailing symbol gives nothing
      {"", ""},
      {"QQ==", "A"},
      {"QQ==QUJD", "A"},  // "=" ends the text
      {"QQ=!", "A"},      // what follows "=" is never looked at
      {"QU JD\n", "ABC"},
      {"Q\tU\r\nJ D", "ABC"},
      {"QUJDRA", "ABCD"},
      {"+/+/", "\xFB\xFF\xBF"},
      {"QUJD!", std::unexpected("bad base64")},
      {"QU-D", std::unexpected("bad base64")},  // the URL alphabet is not this one
      {"QU_D", std::unexpected("bad base64")},
      {"QU*D", std::unexpected("bad base64")},
      {"QU\x0BJD", std::unexpected("bad base64")},  // vertical tab is no skipped blank
      {"QU\xC3\xA9JD", std::unexpected("bad base64")},
      {std::string("QU\0JD", 5), std::unexpected("bad base64")},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_base64(c.data);
    ASSERT_EQ(decoded.has_value(), c.bytes.has_value()) << c.data;
    if (decoded) {
      EXPECT_EQ(text_of(*decoded), *c.bytes) << c.data;
    } else {
      EXPECT_EQ(decoded.error(), c.bytes.error()) << c.data;
    }
  }
}

TEST(UpdateBase64, AgreesWithTheStandardOnRandomBytesAndReservesOnceAhead) {
  std::mt19937 random(7);
  for (std::size_t size : {1u, 2u, 3u, 4u, 100u, 4097u, 65536u}) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::string text = fw::encode_base64(bytes);
    // The same with the padding gone and the text broken into lines of 76.
    std::string lines;
    const std::string bare = text.substr(0, text.find('='));
    for (std::size_t i = 0; i < bare.size(); i += 76) lines += bare.substr(i, 76) + "\r\n";
    for (const std::string& data : {text, lines}) {
      const auto decoded = decode_base64(data);
      ASSERT_TRUE(decoded) << size;
      EXPECT_EQ(*decoded, bytes) << size;
      // Room for three bytes per four characters and three more, taken before decoding, never grown.
      EXPECT_EQ(decoded->capacity(), data.size() / 4 * 3 + 3) << size;
    }
  }
}

TEST(UpdateBase64, ALongTextStopsAtItsFirstPointAndFailsAtItsFirstBadByteWherever) {
  for (std::size_t at : {0u, 1u, 31u, 32u, 33u, 63u, 500u, 997u, 999u}) {
    std::string text(1000, 'A');
    text[at] = '=';
    const auto ended = decode_base64(text);
    ASSERT_TRUE(ended) << at;
    EXPECT_EQ(ended->size(), at * 6 / 8) << at;
    for (const char bad : {'!', '-', '\n'}) {
      text[at] = bad;
      const auto decoded = decode_base64(text);
      if (bad == '\n') {
        ASSERT_TRUE(decoded) << at;
        EXPECT_EQ(decoded->size(), 999u * 6 / 8) << at;
        EXPECT_EQ(*decoded, std::vector<std::uint8_t>(749, 0)) << at;
      } else {
        EXPECT_EQ(decoded, std::unexpected(std::string("bad base64"))) << at << " " << bad;
      }
    }
  }
}

}  // namespace
}  // namespace zv::shell
