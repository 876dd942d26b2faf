// The sign-in directory's name and the sign-out marker.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "shared-signin/src/clock.h"
#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/signout_marker.h"
#include "tests/signin/temp_dir.h"

namespace zv::signin {
namespace {

using testing::TempDir;

// Sets or unsets environment variables for one test and puts them back afterwards.
class ScopedEnv {
 public:
  // The old value is copied before the change, since getenv points into the environment and setenv
  // may make that pointer invalid. The name is kept as a bare pointer, so it must outlive this
  // object, as string literals do.
  void set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    apply(name, value);
  }
  // Undone newest first: if a name was set twice, the value it had at the start is the last one
  // put back.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }

 private:
  // Without a value the variable is removed, which differs from setting it to an empty text; the
  // directory table has rows for both.
  static void apply(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Hashing an empty text leaves the FNV-1a starting value 0xcbf29ce484222325, whose low half gives
// 84222325. The second name shows that the hash keeps its leading zero and so has eight digits.
TEST(SigninDir, NameIsTheLowHalfOfFnv1a64OfHome) {
  EXPECT_EQ(signin_dir_name(""), "zelvi-signin-84222325");
  EXPECT_EQ(signin_dir_name("/home/user"), "zelvi-signin-09ba673d");
  EXPECT_EQ(signin_dir_name("a"), "zelvi-signin-8601ec8c");
  // Low 32 bits of the full 64-bit hash (FNV-1a 64 of "foobar" is 0x85944171f73967e8).
  EXPECT_EQ(fnv1a64_low32("foobar"), 0xf73967e8u);
}

TEST(SigninDir, EnvironmentTable) {
  TempDir tmp;
  const std::string t = tmp.path().string();
  struct Case {
    const char* name;
    std::optional<std::string> override_dir, runtime, home;
    std::string expected;
  };
  // The override wins and is used as it stands, with no hashed name added. Next comes the runtime
  // directory, then the temporary one. An empty override or runtime directory counts as unset, and
  // a HOME that is not UTF-8 is hashed like an empty one.
  const std::vector<Case> cases = {
      {"nothing set", std::nullopt, std::nullopt, std::nullopt, t + "/zelvi-signin-84222325"},
      {"home hashed", std::nullopt, std::nullopt, "/home/user", t + "/zelvi-signin-09ba673d"},
      {"home not UTF-8", std::nullopt, std::nullopt, "/home/\xff", t + "/zelvi-signin-84222325"},
      {"empty runtime dir", std::nullopt, "", "a", t + "/zelvi-signin-8601ec8c"},
      {"runtime dir", std::nullopt, "/run/user/7", "a", "/run/user/7/zelvi-signin-8601ec8c"},
      {"runtime dir with slash", std::nullopt, "/run/user/7/", "a", "/run/user/7/zelvi-signin-8601ec8c"},
      {"empty override", "", "/run/user/7", "a", "/run/user/7/zelvi-signin-8601ec8c"},
      {"relative override", "rel/dir", "/run/user/7", "a", "rel/dir"},
      {"override kept as given", " /x/ \xfe", std::nullopt, std::nullopt, " /x/ \xfe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so its destructor restores the environment before the next row begins.
    ScopedEnv env;
    env.set("TMPDIR", t);
    env.set("ZELVI_SIGNIN_DIR", c.override_dir);
    env.set("XDG_RUNTIME_DIR", c.runtime);
    env.set("HOME", c.home);
    EXPECT_EQ(signin_dir().string(), c.expected);
  }
}

TEST(Clock, FileTimeBefore1970IsZero) {
  // A file time counts steps of 100 ns, 10,000 to the millisecond, so 19,999 steps after the epoch
  // make 1. Earlier times give 0 and not a negative number.
  EXPECT_EQ(file_time_to_unix_ms(kUnixEpochFileTime - 1), 0);
  EXPECT_EQ(file_time_to_unix_ms(0), 0);  // 1601
  EXPECT_EQ(file_time_to_unix_ms(kUnixEpochFileTime), 0);
  EXPECT_EQ(file_time_to_unix_ms(kUnixEpochFileTime + 19'999), 1);  // rounded down
  EXPECT_EQ(file_time_to_unix_ms(kUnixEpochFileTime + 17'000'000'000'000'000), 1'700'000'000'000);
  EXPECT_GT(now_ms(), 1'600'000'000'000);
}

TEST(SignoutMarker, ParseTable) {
  struct Case {
    std::string text;
    std::int64_t value;
  };
  // Bad text, a lone sign and numbers outside the 64-bit range all give 0; nothing is clamped to
  // the nearest end. White space is dropped at the ends, but between digits it spoils the text.
  const std::vector<Case> cases = {
      {"1700000000000\n", 1700000000000},
      {" +42 ", 42},
      {"-5", -5},
      {"\xC2\xA0\xE3\x80\x80 7 \xE2\x80\xA9\t", 7},  // Unicode white space at both ends
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"007", 7},
      {"+", 0},
      {"-", 0},
      {"", 0},
      {"\n", 0},
      {"12a", 0},
      {"1.5", 0},
      {"1 2", 0},
      {"+-1", 0},
      {"9223372036854775808", 0},
      {"-9223372036854775809", 0},
      {"\xff"
       "1",
       0},
      {"1\xC2", 0},         // not UTF-8
      {"\xEF\xBC\x91", 0},  // a full-width digit is not an ASCII digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_signed_out_at(c.text), c.value) << "text: " << c.text;
  }
}

TEST(SignoutMarker, ReadAndWriteFiles) {
  TempDir dir;
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);  // missing
  EXPECT_EQ(read_signed_out_at(dir / "missing-dir"), 0);

  ASSERT_TRUE(write_signed_out_at(dir.path(), 1700000000000));
  std::ifstream in(dir / "signed-out-at", std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "1700000000000\n");
  EXPECT_EQ(read_signed_out_at(dir.path()), 1700000000000);

  ASSERT_TRUE(write_signed_out_at(dir.path(), 5));  // replaced whole, not overwritten in place
  EXPECT_EQ(read_signed_out_at(dir.path()), 5);
  // The first stamp took 14 bytes; 5 and its line feed take 2, so no tail of the old text is left.
  EXPECT_EQ(std::filesystem::file_size(dir / "signed-out-at"), 2u);

  // The literal is split because a hex escape takes in every hex digit that follows: \xfe12 would
  // be read as one character.
  std::ofstream(dir / "signed-out-at", std::ios::binary) << "\xff\xfe"
                                                            "12\n";
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);

  // The writer does not create the directory.
  EXPECT_FALSE(write_signed_out_at(dir / "missing-dir", 1));
}

}  // namespace
}  // namespace zv::signin
