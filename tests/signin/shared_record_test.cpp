/*
 * Tests the sign-in record through its two ways in, create from plain texts and from_json from
 * stored text, and its one way out, to_json. Refused input gives an empty optional, so the tests
 * assert that a record is present before they look into it. The writer tests compare exact text,
 * because the output has one form: fixed member order, no white space, no escaped slash. The
 * reader test is one large table of accepted and refused texts, built from small helpers that
 * paste members together without checking them.
 */
#include "shared-signin/src/shared_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared-signin/src/clock.h"

namespace zv::signin {
namespace {

// Exactly 16 characters, the shortest token that is accepted: the table below refuses 15. One bad
// character added to it therefore tests that character and not the length.
const std::string kToken16 = "abcdefghijklmnop";
// 18 characters that include all seven punctuation marks a token may hold, so the exact-text test
// would show any of them being escaped.
const std::string kToken = "rt+/=~_-.AZaz09xyz";

// Adds the braces and checks nothing, so a row can hand in a broken member list, such as one that
// ends in a comma.
std::string object(const std::string& members) { return "{" + members + "}"; }

TEST(SharedRecordCreate, TextRules) {
  struct Case {
    std::string user_id;
    std::string refresh_token;
    bool accepted;
  };
  // Rows stand on both sides of each limit: user ids of 64 and 65 letters, tokens of 15 and 16,
  // 4096 and 4097 characters. A refused row has one bad field beside a good one. The user id set
  // is narrower than the token's: + is refused in a+b but accepted in a token.
  const std::vector<Case> cases = {
      {"u", kToken16, true},
      {std::string(64, 'a'), kToken16, true},
      {std::string(65, 'a'), kToken16, false},
      {"", kToken16, false},
      {"A-z_09", kToken16, true},
      {"a b", kToken16, false},
      {"a:b", kToken16, false},
      {"a+b", kToken16, false},
      {"caf\xC3\xA9", kToken16, false},
      {"u", std::string(15, 'x'), false},
      {"u", std::string(4096, 'x'), true},
      {"u", std::string(4097, 'x'), false},
      {"u", kToken16 + "+/=~", true},
      {"u", kToken16 + " ", false},
      {"u", kToken16 + ":", false},
      {"u", kToken16 + "\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    // The trace shows only the start of both texts, since a token here can be 4097 characters
    // long.
    SCOPED_TRACE(c.user_id.substr(0, 10) + " / " + c.refresh_token.substr(0, 20));
    const auto record = SharedRecord::create(c.user_id, c.refresh_token);
    // ASSERT ends the whole test at the first row that goes wrong; the rows after it are not run.
    ASSERT_EQ(record.has_value(), c.accepted);
    if (record) {
      EXPECT_EQ(record->v(), 1);
      EXPECT_EQ(record->user_id(), c.user_id);
      EXPECT_EQ(record->refresh_token(), c.refresh_token);
    }
  }
}

// The stamp cannot be known beforehand, so it is held between two clock readings. The bounds are
// inclusive because all three readings may fall in the same millisecond.
TEST(SharedRecordCreate, StampsTheCurrentTime) {
  const auto before = now_ms();
  const auto record = SharedRecord::create("u", kToken16);
  const auto after = now_ms();
  ASSERT_TRUE(record);
  EXPECT_GE(record->updated_at(), before);
  EXPECT_LE(record->updated_at(), after);
}

TEST(ValidTokenChars, CharactersOnly) {
  // Length is left to create: the empty text passes here, though a token needs 16 characters.
  EXPECT_TRUE(valid_token_chars(""));
  EXPECT_TRUE(valid_token_chars("+-./=_~azAZ09"));
  // Together with the accepted text above this covers all 32 ASCII punctuation marks. Each
  // character is tried behind a valid letter, so it alone can cause the refusal.
  for (const char c : std::string(" :!\"#$%&'()*,;<>?@[\\]^`{|}\t\n\x7f\x80")) {
    EXPECT_FALSE(valid_token_chars(std::string("a") + c)) << int(c);
  }
}

TEST(SharedRecordWriter, ExactText) {
  // Read and not created, because create takes the stamp from the clock and the expected text
  // needs a fixed one.
  const auto record = SharedRecord::from_json(R"({"v":1,"user_id":"user-1","refresh_token":")" + kToken +
                                              R"(","updated_at":1700000000123})");
  ASSERT_TRUE(record);
  const std::string text = record->to_json();
  EXPECT_EQ(text,
            R"({"v":1,"user_id":"user-1","refresh_token":")" + kToken + R"(","updated_at":1700000000123})");
  // 53 counts the fixed text: braces, names, quotes, colons, commas and the 1. Then come 6 for
  // user-1, 18 for the token and 13 for the digits of the stamp, 90 in all.
  EXPECT_EQ(text.size(), 53 + 6 + kToken.size() + 13);
}

TEST(SharedRecordWriter, RoundTripsAndHasNoWhiteSpace) {
  // Both texts are at their greatest length, so the reader must accept what the writer makes at
  // the limits.
  const auto record = SharedRecord::create(std::string(64, 'Z'), std::string(4096, '/'));
  ASSERT_TRUE(record);
  const std::string text = record->to_json();
  EXPECT_TRUE(text.starts_with("{\"v\":1,"));
  EXPECT_EQ(text.find_first_of(" \t\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\\/"), std::string::npos);  // '/' is written as it is
  const auto back = SharedRecord::from_json(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *record);
}

TEST(SharedRecordWriter, NegativeAndZeroStamps) {
  // The last two are the ends of the 64-bit range. The lowest cannot be read by parsing its digits
  // as a positive number and negating it, since 9223372036854775808 is one above the highest
  // value.
  for (const std::string stamp : {"0", "-1", "-9223372036854775808", "9223372036854775807"}) {
    const auto record = SharedRecord::from_json(
        object(R"("v":1,"user_id":"u","refresh_token":")" + kToken16 + R"(","updated_at":)" + stamp));
    ASSERT_TRUE(record) << stamp;
    EXPECT_EQ(record->to_json(),
              object(R"("v":1,"user_id":"u","refresh_token":")" + kToken16 + R"(","updated_at":)" + stamp));
  }
}

// One row of the reader table. A row that leaves updated_at out expects 0, which is what a text
// without that member must give; refused rows do not use it.
struct ReadCase {
  const char* name;
  // A std::string and not a const char*, so that a NUL at the end of a row counts as part of the
  // text.
  std::string text;
  bool present;
  std::int64_t updated_at = 0;
};

// v goes in as raw JSON, so a row can pass 1e0, null or a quoted 1. extra is appended as it is and
// has to bring its own leading comma.
std::string members(const std::string& v, const std::string& extra = "") {
  return R"("v":)" + v + R"(,"user_id":"u1","refresh_token":")" + kToken16 + "\"" + extra;
}

TEST(SharedRecordReader, Table) {
  const std::string tok = "\"" + kToken16 + "\"";
  const std::vector<ReadCase> cases = {
      {"plain object", object(members("1", R"(,"updated_at":42)")), true, 42},
      {"members in any order", R"({"updated_at":7,"refresh_token":)" + tok + R"(,"user_id":"u1","v":1})",
       true, 7},
      {"updated_at missing", object(members("1")), true, 0},
      {"white space around", " \t\r\n" + object(members("1")) + " \n\t\r", true},
      {"white space inside", "{ \"v\" : 1 , \"user_id\" : \"u1\" , \"refresh_token\" : " + tok + " }", true},
      {"escaped member name", R"({"\u0076":1,"user_id":"u1","refresh_token":)" + tok + "}", true},
      {"escaped value", R"({"v":1,"user_id":"\u0075\u0031","refresh_token":)" + tok + "}", true},
      {"escaped slash in token", R"({"v":1,"user_id":"u1","refresh_token":"abc\/defghijklmnop"})", true},
      {"unknown member nested",
       object(members("1", R"(,"x":{"v":2,"user_id":[1,{"a":null}],"deep":[[[]]]})")), true},
      {"unknown member of every kind",
       object(members("1", R"(,"a":null,"b":true,"c":1.5e3,"d":"s","e":-3,"f":[])")), true},
      {"unknown member twice", object(members("1", R"(,"x":1,"x":2)")), true},
      // Grammatical JSON that a double or a UTF-16 decoder cannot hold is skipped like any other value.
      {"unknown number beyond double", object(members("1", R"(,"x":1e999,"y":[-1E+400,{"z":0.5e309}])")),
       true},
      {"unknown integer of 400 digits", object(members("1", ",\"x\":" + std::string(400, '9'))), true},
      {"unknown tiny number", object(members("1", R"(,"x":1e-999)")), true},
      {"unknown lone surrogates", object(members("1", R"(,"x":"\ud800","y":["a\udfffb\ud83d\ud83d\ude00"])")),
       true},
      {"name with a lone surrogate is another name", object(members("1", R"(,"v\ud800":2)")), true},
      {"array of three", R"([1,"u1",)" + tok + "]", true, 0},
      {"array of four", R"([1,"u1",)" + tok + ",99]", true, 99},
      {"array with white space", R"( [ 1 , "u1" , )" + tok + " ] ", true},
      {"v is 2", object(members("2")), false},
      {"v is 0", object(members("0")), false},
      {"v is a string", object(members("\"1\"")), false},
      {"v is 1.0", object(members("1.0")), false},
      {"v is 1e0", object(members("1e0")), false},
      {"v is 256", object(members("256")), false},
      {"v is -1", object(members("-1")), false},
      {"v is true", object(members("true")), false},
      {"v is null", object(members("null")), false},
      {"v missing", R"({"user_id":"u1","refresh_token":)" + tok + "}", false},
      {"user_id missing", R"({"v":1,"refresh_token":)" + tok + "}", false},
      {"refresh_token missing", R"({"v":1,"user_id":"u1"})", false},
      {"user_id twice, equal", object(members("1", R"(,"user_id":"u1")")), false},
      {"v twice", object(members("1", R"(,"v":1)")), false},
      {"updated_at twice", object(members("1", R"(,"updated_at":1,"updated_at":1)")), false},
      {"escaped duplicate name", object(members("1", R"(,"\u0076":1)")), false},
      {"name differs in case", R"({"V":1,"user_id":"u1","refresh_token":)" + tok + "}", false},
      {"updated_at fraction", object(members("1", R"(,"updated_at":1.5)")), false},
      {"updated_at exponent", object(members("1", R"(,"updated_at":1e3)")), false},
      {"updated_at integral fraction", object(members("1", R"(,"updated_at":1000.0)")), false},
      {"updated_at above i64", object(members("1", R"(,"updated_at":9223372036854775808)")), false},
      {"updated_at below i64", object(members("1", R"(,"updated_at":-9223372036854775809)")), false},
      {"updated_at string", object(members("1", R"(,"updated_at":"1")")), false},
      {"updated_at beyond double", object(members("1", R"(,"updated_at":1e999)")), false},
      {"updated_at of 400 digits", object(members("1", ",\"updated_at\":" + std::string(400, '9'))), false},
      {"v beyond double", object(members("1e999")), false},
      {"array stamp beyond double", R"([1,"u1",)" + tok + ",-1e999]", false},
      {"number beyond double after the value", object(members("1")) + "1e999", false},
      {"number beyond double with a leading zero", object(members("1", R"(,"x":01e999)")), false},
      {"numbers beyond double without a comma", object(members("1", R"(,"x":[1e999 1e999])")), false},
      {"user_id with a lone surrogate", R"({"v":1,"user_id":"u\ud800","refresh_token":)" + tok + "}", false},
      {"token with a lone surrogate", R"({"v":1,"user_id":"u1","refresh_token":"abcdefghijklmnop\udc00"})",
       false},
      {"updated_at null", object(members("1", R"(,"updated_at":null)")), false},
      {"user_id a number", R"({"v":1,"user_id":5,"refresh_token":)" + tok + "}", false},
      {"user_id an object", R"({"v":1,"user_id":{},"refresh_token":)" + tok + "}", false},
      {"token too short", R"({"v":1,"user_id":"u1","refresh_token":"short"})", false},
      {"token with blank", R"({"v":1,"user_id":"u1","refresh_token":"abcdefgh ijklmnop"})", false},
      {"token escape decoded to blank", R"({"v":1,"user_id":"u1","refresh_token":"abcdefgh\u0020ijklmnop"})",
       false},
      {"user_id escape decoded to non-ASCII", R"({"v":1,"user_id":"\u00e9","refresh_token":)" + tok + "}",
       false},
      {"array of two", R"([1,"u1"])", false},
      {"array of five", R"([1,"u1",)" + tok + ",1,1]", false},
      {"empty array", "[]", false},
      {"array v fraction", R"([1.0,"u1",)" + tok + "]", false},
      {"array stamp fraction", R"([1,"u1",)" + tok + ",1.5]", false},
      {"array nested element", R"([1,["u1"],)" + tok + "]", false},
      {"text after object", object(members("1")) + "x", false},
      {"second value", object(members("1")) + "{}", false},
      {"trailing NUL", object(members("1")) + std::string(1, '\0'), false},
      {"byte-order mark", "\xEF\xBB\xBF" + object(members("1")), false},
      {"vertical tab is not white space", "\v" + object(members("1")), false},
      {"trailing comma", object(members("1", ",")), false},
      {"comment", "/*x*/" + object(members("1")), false},
      {"empty text", "", false},
      {"only white space", "  ", false},
      {"string", R"("x")", false},
      {"number", "1", false},
      {"true", "true", false},
      {"null", "null", false},
      {"not JSON", "{v:1}", false},
      {"unclosed", "{\"v\":1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = SharedRecord::from_json(c.text);
    ASSERT_EQ(record.has_value(), c.present);
    if (record) {
      EXPECT_EQ(record->v(), 1);
      // Every accepted row has this user id, one of them written with escapes, so a value taken
      // from a nested user_id would show here.
      EXPECT_EQ(record->user_id(), "u1");
      EXPECT_EQ(record->updated_at(), c.updated_at);
    }
  }
}

}  // namespace
}  // namespace zv::signin
