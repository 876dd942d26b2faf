#include "src/main/script_literal.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

namespace zv::shell {
namespace {

using namespace std::string_literals;

TEST(ScriptLiteral, EscapesWhatAPageScriptCannotHoldAsItIs) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8",
       R"("https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8")"},
      {"a\"b\\c'd", R"("a\"b\\c'd")"},
      {"\n\r\t", R"("\n\r\t")"},
      {"x\0y"s, R"("x\0y")"},
      {"x\0"
       "1"s,
       R"("x\u{0}1")"},  // \0 before a digit would be an octal escape
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"a b\u00a0c", R"("a b\u{a0}c")"},  // only the plain space stays
      {"\u2028\u2029", R"("\u{2028}\u{2029}")"},
      {"\u200b\u200d\ufeff", R"("\u{200b}\u{200d}\u{feff}")"},
      {"e\u0301", R"("e\u{301}")"},      // a combining mark
      {"\ue000", R"("\u{e000}")"},       // private use
      {"\U000e0001", R"("\u{e0001}")"},  // a format character
      {"\u0378", R"("\u{378}")"},        // unassigned
      {"ولتو fa", R"("ولتو fa")"},
      {"\u09be", R"("\u{9be}")"},  // grapheme-extending spacing mark
      // Bytes that are not UTF-8: one U+FFFD per maximal ill-formed subpart, and never a raw byte.
      {"a\x80"s, R"("a\u{fffd}")"},
      {"\xE0\x80\x80"s, R"("\u{fffd}\u{fffd}\u{fffd}")"},
      {"\xE2\x82"
       "A"s,
       R"("\u{fffd}A")"},
  };
  for (const auto& [value, literal] : cases) EXPECT_EQ(quote_script_string(value), literal);
}

// The page's own script engine (JavaScriptCore, as in the web view) reads each literal back, in sloppy
// and in strict code, as the code points of the value.
class ScriptLiteralInTheEngine : public ::testing::Test {
 protected:
  ~ScriptLiteralInTheEngine() override { g_object_unref(context_); }

  // What the expression evaluates to as text, or the exception's message behind "throws: ".
  std::string evaluate(const std::string& expression) {
    JSCValue* value =
        jsc_context_evaluate(context_, expression.data(), static_cast<gssize>(expression.size()));
    std::string text;
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      text = std::string("throws: ") + jsc_exception_get_message(exception);
      jsc_context_clear_exception(context_);
    } else {
      char* raw = jsc_value_to_string(value);
      text = raw;
      g_free(raw);
    }
    g_object_unref(value);
    return text;
  }

  JSCContext* context_ = jsc_context_new();
};

std::string code_points(std::string_view utf8) {
  std::string out;
  for (const char* p = utf8.data(); p < utf8.data() + utf8.size(); p = g_utf8_next_char(p)) {
    if (!out.empty()) out += ',';
    out += std::to_string(*p == '\0' ? 0 : g_utf8_get_char(p));
  }
  return out;
}

TEST_F(ScriptLiteralInTheEngine, YieldsExactlyTheValue) {
  const std::string values[] = {
      "",
      "https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8",
      "https://app.zelvi.example/a\"b\\c'd`${x}</script>",
      "\n\r\t\v\f\b\x01\x1b\x7f",
      "\0"s,
      "\0"
      "0\0"
      "7\0"
      "9\0"
      "x"s,
      "\\0\\u{41}\\x41",
      "a b\u00a0c\u2028d\u2029e\u3000",
      "\u200b\u200c\u200d\u2060\ufeff\U000e0001\U000e007f",
      "e\u0301\u20dd\u09be\uff9e",
      "\ue000\U000f0000\U0010ffff\u0378\ufffd\uffff",
      "ولتو fa \U0001f600",
  };
  for (const auto& value : values) {
    const std::string literal = quote_script_string(value);
    const std::string read_back = "Array.from(" + literal + ", c => c.codePointAt(0)).join(',')";
    EXPECT_EQ(evaluate(read_back), code_points(value)) << literal;
    EXPECT_EQ(evaluate("'use strict'; " + read_back), code_points(value)) << literal;
  }
}

TEST_F(ScriptLiteralInTheEngine, YieldsEveryUnicodeScalarValue) {
  std::string every;
  for (gunichar c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char bytes[6];
    every.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
  }
  // The first code point that the literal does not give back in order, or 1114112 when all came back.
  const std::string first_wrong =
      "(() => { let expected = 0; for (const c of " + quote_script_string(every) +
      ") { if (c.codePointAt(0) !== expected) return expected;"
      " expected = expected === 0xD7FF ? 0xE000 : expected + 1; } return expected; })()";
  EXPECT_EQ(evaluate(first_wrong), "1114112");
  EXPECT_EQ(evaluate("'use strict'; " + first_wrong), "1114112");
}

}  // namespace
}  // namespace zv::shell
