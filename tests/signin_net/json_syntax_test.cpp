// The syntax check before the reply parser: it accepts a text exactly when the parser does, so that the
// parser never meets a text it refuses (and never writes the text into an error message).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "shared-signin/src/json_syntax.h"

namespace zv::signin {
namespace {

TEST(JsonSyntax, AgreesWithTheParser) {
  const std::vector<std::string> texts = {
      "{}",
      "[]",
      " {} ",
      "\t\r\n[1]\n",
      "{\"a\":1}",
      R"({"a":{"b":[1,2,{"c":null}]},"d":true,"e":false})",
      R"([[[[[]]]],{}])",
      "0",
      "-0",
      "1.5",
      "-1.5e+10",
      "1E-3",
      "12345678901234567890123",
      "\"\"",
      "\"x\"",
      "true",
      "false",
      "null",
      R"("\"\\\/\b\f\n\r\t")",
      R"("\u00e9\u20AC")",
      R"("\ud83d\ude00")",
      "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"",
      "{\"a\" : 1 , \"b\" : [ 1 , 2 ] }",
      // refused
      "",
      " ",
      "{",
      "}",
      "[",
      "[1,]",
      "{\"a\":1,}",
      "{\"a\"}",
      "{\"a\":}",
      "{a:1}",
      "{'a':1}",
      "[1 2]",
      "{\"a\":1}x",
      "{} {}",
      "01",
      "-",
      "1.",
      ".5",
      "1e",
      "+1",
      "0x10",
      "tru",
      "nul",
      "True",
      "NaN",
      "\"unterminated",
      "\"a\nb\"",
      std::string("\"a\0b\"", 5),
      "\"\\x\"",
      "\"\\u12\"",
      std::string("[1,\0]", 5),
      "\"\\u12G4\"",
      R"("\ud800")",
      R"("\udc00")",
      R"("\ud800\u0041")",
      R"("\ud800x")",
      "\"\xC3\"",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xFF\"",
      "\xFF",
      "{\"a\":1]",
      "[1}",
      "\v{}",
      "\f1",
      "/*c*/{}",
      "[1,\n]",
  };
  for (const auto& text : texts) {
    EXPECT_EQ(is_single_json_value(text), nlohmann::json::accept(text)) << text;
  }
  // The differences. A number beyond a double is valid JSON that the parser refuses by itself, with only
  // the number in its message. The parser takes a NUL byte for the end of its input, so it would accept a
  // value with anything after a NUL; that is text after the value, and refused.
  EXPECT_TRUE(is_single_json_value("[1e999]"));
  EXPECT_FALSE(nlohmann::json::accept("[1e999]"));
  for (const std::string& after_nul :
       {std::string("{}\0", 3), std::string("{}\0x", 4), std::string("1\0", 2)}) {
    EXPECT_FALSE(is_single_json_value(after_nul));
    EXPECT_TRUE(nlohmann::json::accept(after_nul));
  }
}

}  // namespace
}  // namespace zv::signin
