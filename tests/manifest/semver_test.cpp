// Semantic Versioning 2.0.0 parsing and printing.
#include <gtest/gtest.h>

#include "framework/context.h"

namespace zv::fw {
namespace {

TEST(SemVer, ValidVersionsParseAndPrintUnchanged) {
  for (const char* text : {
           "0.0.4",
           "1.2.3",
           "10.20.30",
           "1.0.0",
           "0.0.0",
           "1.1.2-prerelease+meta",
           "1.1.2+meta",
           "1.1.2+meta-valid",
           "1.0.0-alpha",
           "1.0.0-beta",
           "1.0.0-alpha.beta",
           "1.0.0-alpha.beta.1",
           "1.0.0-alpha.1",
           "1.0.0-alpha0.valid",
           "1.0.0-alpha.0valid",
           "1.0.0-alpha-a.b-c-somethinglong+build.1-aef.1-its-okay",
           "1.0.0-rc.1+build.1",
           "2.0.0-rc.1+build.123",
           "10.2.3-DEV-SNAPSHOT",
           "1.2.3-SNAPSHOT-123",
           "2.0.0+build.1848",
           "2.0.1-alpha.1227",
           "1.0.0-0A.is.legal",
           "1.0.0-0",
           "1.0.0-x.7.z.92",
           "1.0.0--",
           "1.0.0-a.-",
           "1.0.0+001",
           "1.0.0+0.build.1-rc.10000aaa-kk-0.1",
           "1.0.0-00a",
           "1.0.0-99999999999999999999999",
           "18446744073709551615.18446744073709551615.18446744073709551615",
       }) {
    auto version = SemVer::parse(text);
    ASSERT_TRUE(version.has_value()) << text;
    EXPECT_EQ(version->to_string(), text);
  }
}

TEST(SemVer, PartsLandInTheirFields) {
  struct Case {
    const char* text;
    SemVer want;
  };
  for (const Case& c : {
           Case{"1.0.0", {1, 0, 0, "", ""}},
           Case{"1.2.3-rc.1+build.5", {1, 2, 3, "rc.1", "build.5"}},
           Case{"4.5.6+meta-data", {4, 5, 6, "", "meta-data"}},
           Case{"7.8.9-beta-2", {7, 8, 9, "beta-2", ""}},
           Case{"0.0.1-a+b-c", {0, 0, 1, "a", "b-c"}},
       }) {
    EXPECT_EQ(SemVer::parse(c.text), c.want) << c.text;
  }
}

TEST(SemVer, InvalidVersionsAreRefused) {
  for (const char* text : {
           "",
           "1",
           "1.0",
           "1.2",
           "1.2.3.4",
           "1.2.3.DEV",
           "1..3",
           ".1.2",
           "1.2.",
           "01.0.0",
           "1.01.0",
           "1.0.01",
           "00.0.0",  // leading zeros in the version core
           "1.0.0-",
           "1.0.0+",
           "1.0.0-+",
           "1.0.0-+meta",
           "1.0.0+meta+meta",
           "1.0.0-alpha.",
           "1.0.0-.alpha",
           "1.0.0-alpha..1",
           "1.0.0+build.",
           "1.0.0+.build",
           "1.0.0+a..b",
           "1.2.3-0123",
           "1.2.3-0123.0123",
           "1.0.0-alpha.01",
           "1.0.0-00",  // leading zeros in pre-release
           "1.0.0-alpha_beta",
           "1.0.0-alpha beta",
           "1.0.0+build!",
           "1.0.0-\xc3\xa9",
           "v1.2.3",
           " 1.2.3",
           "1.2.3 ",
           "1.2.3\n",
           "-1.0.0",
           "+1.0.0",
           "-invalid",
           "+invalid",
           "1.-1.0",
           "1.+1.0",
           "1.0.0x",
           "1.2-SNAPSHOT",
           "1.2.31.2.3----RC-SNAPSHOT.12.09.1--..12+788",
           "18446744073709551616.0.0",  // beyond 64 bits
           "99999999999999999999999.999999999999999999.99999999999999999",
       }) {
    EXPECT_FALSE(SemVer::parse(text).has_value()) << '"' << text << '"';
  }
}

TEST(SemVer, PrintsTheParts) {
  EXPECT_EQ((SemVer{1, 0, 0, "", ""}).to_string(), "1.0.0");
  EXPECT_EQ((SemVer{2, 10, 300, "rc.1", ""}).to_string(), "2.10.300-rc.1");
  EXPECT_EQ((SemVer{0, 0, 1, "", "sha.5114f85"}).to_string(), "0.0.1+sha.5114f85");
  EXPECT_EQ((SemVer{3, 2, 1, "alpha", "001"}).to_string(), "3.2.1-alpha+001");
}

}  // namespace
}  // namespace zv::fw
