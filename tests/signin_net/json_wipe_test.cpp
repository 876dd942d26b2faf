// Reading a reply or a stored record as JSON frees no memory that still holds a part of it. This executable
// replaces the global operator new and delete: while a parse is watched, every block given back is searched
// for the secret before it is freed.
#include <malloc.h>
#include <string.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "shared-signin/src/net/json_response.h"
#include "shared-signin/src/shared_record.h"

namespace {

constexpr char kSecret[] = "SECRET-ticket-9f3a";
std::atomic<bool> watching{false};
std::atomic<int> freed_with_secret{0};

void inspect(void* block, std::size_t size) noexcept {
  if (watching.load(std::memory_order_relaxed) &&
      memmem(block, size, kSecret, sizeof kSecret - 1) != nullptr) {
    freed_with_secret.fetch_add(1);
  }
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  inspect(block, malloc_usable_size(block));
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace zv::signin {
namespace {

// How many blocks freed during `parse` of `text`, and the destruction of what it gave, held the secret.
template <typename Parse>
int leaks_of(const std::string& text, bool& parsed, Parse parse) {
  freed_with_secret = 0;
  watching = true;
  {
    auto value = parse(text);
    parsed = value.has_value();
  }
  watching = false;
  return freed_with_secret.load();
}

TEST(SecretJsonParse, FreesNothingThatHeldTheSecret) {
  const std::string secret = kSecret;
  const std::string long_secret = secret + std::string(5000, 'x');  // buffers grow, and give up old blocks
  struct Case {
    const char* name;
    std::string text;
    bool parses;
  };
  const std::vector<Case> cases = {
      {"ticket", R"({"ticket":")" + secret + R"("})", true},
      {"long ticket", R"({"ticket":")" + long_secret + R"("})", true},
      {"session",
       R"({"user":{"id":")" + secret + R"("},"token":")" + long_secret + R"(","refreshToken":")" + secret +
           R"("})",
       true},
      {"escapes", R"({"ticket":"\")" + secret + R"(\n\u00e9"})", true},
      {"as a member name", R"({")" + long_secret + R"(":1})", true},
      {"in an array", R"([")" + secret + R"(",")" + long_secret + R"("])", true},
      {"white space around", " \n{\"ticket\":\"" + secret + "\"}\t", true},
      {"something after the value", R"({"ticket":")" + long_secret + R"("} x)", false},
      {"a member missing its value", R"({"ticket":")" + long_secret + R"(",})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool parsed = false;
    EXPECT_EQ(leaks_of(c.text, parsed, parse_secret_json), 0);
    EXPECT_EQ(parsed, c.parses);
  }
}

TEST(SecretJsonParse, ReadingARecordFreesNothingThatHeldTheSecret) {
  const std::string token = std::string(kSecret) + std::string(3000, 'z');
  const auto record = [&](const std::string& v, const std::string& extra) {
    return R"({"v":)" + v + R"(,"user_id":"u",)" + extra + R"("refresh_token":")" + token +
           R"(","updated_at":1})";
  };
  struct Case {
    const char* name;
    std::string text;
    bool reads;
  };
  const std::vector<Case> cases = {
      {"record", record("1", ""), true},
      {"array form", R"([1,"u",")" + token + R"("])", true},
      {"rewritten first", record("1", R"("x":[1e999,"\ud800"],)"), true},
      {"secret in a skipped member", record("1", R"("x":{"y":")" + token + R"("},)"), true},
      {"version 2", record("2", ""), false},
      {"text after the value", record("1", "") + " x", false},
      {"cut off", record("1", "").substr(0, 60), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool read = false;
    EXPECT_EQ(leaks_of(c.text, read, SharedRecord::from_json), 0);
    EXPECT_EQ(read, c.reads);
  }
}

// The hook sees what it should: a plain std::string that held the secret is found when freed.
TEST(SecretJsonParse, TheHookFindsAFreedSecret) {
  freed_with_secret = 0;
  watching = true;
  {
    std::string copy;
    copy.reserve(100);
    copy = kSecret;
  }
  watching = false;
  EXPECT_EQ(freed_with_secret.load(), 1);
}

}  // namespace
}  // namespace zv::signin
