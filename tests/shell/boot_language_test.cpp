#include "src/main/boot_language.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/shell/fake_reg.h"

namespace zv::shell {
namespace {

// The recording `reg` stand-in first on PATH for the duration of one test.
class RegProbe : public ::testing::Test {
 protected:
  void store(const std::string& key, const std::string& type, const std::string& data) {
    reg_.store(key, type, data);
  }
  std::vector<std::string> calls() const { return reg_.calls(); }

  testing::FakeReg reg_;
};

const BootLanguageSource kShell{"Zelvi-velto", std::nullopt, "io.zelvi.desktop.velto"};
constexpr const char* kKey = "HKCU\\Software\\zelvi\\Zelvi-velto";
// With a publisher, its key is asked first and the identifier's second component after it.
const BootLanguageSource kWithPublisher{"Zelvi-velto", "Acme", "io.zelvi.desktop.velto"};
constexpr const char* kPublisherKey = "HKCU\\Software\\Acme\\Zelvi-velto";

TEST_F(RegProbe, MapsTheInstallerLanguageByPrimaryLanguage) {
  const std::pair<const char*, const char*> cases[] = {{"1065", "fa"}, {"1033", "en"}, {"2057", "en"},
                                                       {"1025", "ar"}, {"1031", ""},   {"+1065", "fa"}};
  for (const auto& [value, language] : cases) {
    store(kKey, "REG_SZ", value);
    EXPECT_EQ(probe_boot_language(kShell), language) << value;
  }
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls().front(), "query|HKCU\\Software\\zelvi\\Zelvi-velto|/v|Installer Language|");
}

TEST_F(RegProbe, ADecimalOfAnotherLanguageEndsTheProbe) {
  store(kPublisherKey, "REG_SZ", "1031");
  store(kKey, "REG_SZ", "1065");
  EXPECT_EQ(probe_boot_language(kWithPublisher), "");
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(RegProbe, AHexadecimalValueOrAMissingKeyTriesTheNextCandidate) {
  store(kPublisherKey, "REG_DWORD", "0x429");
  store(kKey, "REG_SZ", "1025");
  EXPECT_EQ(probe_boot_language(kWithPublisher), "ar");
  EXPECT_EQ(calls().size(), 2u);

  reg_.forget_all_keys();
  EXPECT_EQ(probe_boot_language(kWithPublisher), "");
  EXPECT_EQ(probe_boot_language(kShell), "");
}

TEST_F(RegProbe, NoRegProgramGivesTheEmptyLanguage) {
  ::setenv("PATH", (reg_.root() / "nothing-here").c_str(), 1);
  EXPECT_EQ(probe_boot_language(kShell), "");
}

TEST(BootLanguageOutput, TakesTheLastPieceAsAnUnsigned32BitDecimal) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"", std::nullopt},
      {" \r\n\t ", std::nullopt},
      {"x 1065", "fa"},
      {"x 1065\xc2\xa0", "fa"},  // U+00A0 is white space
      {"x \xe3\x80\x80"
       "1033",
       "en"},                          // so is U+3000
      {"x 4294967295", ""},            // 0xFFFFFFFF: primary language 0x3FF
      {"x 4294967296", std::nullopt},  // beyond 32 bits
      {"x -1065", std::nullopt},
      {"x ++1065", std::nullopt},
      {"x +", std::nullopt},
      {"x 0x429", std::nullopt},
      {"x 10\xff"
       "65",
       std::nullopt},  // an invalid byte decodes to U+FFFD inside the piece
      {"1065 trailing", std::nullopt},
  };
  for (const auto& [output, language] : cases)
    EXPECT_EQ(boot_language_from_reg_output(output), language) << '"' << output << '"';
}

}  // namespace
}  // namespace zv::shell
