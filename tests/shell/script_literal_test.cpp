#include "src/main/script_literal.h"

#include <gtest/gtest.h>

namespace zv::shell {
namespace {

TEST(ScriptLiteral, EscapesWhatAPageScriptCannotHoldAsItIs) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8",
       R"("https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8")"},
      {"a\"b\\c'd", R"("a\"b\\c'd")"},
      {"\n\r\t", R"("\n\r\t")"},
      {"x\0y"s, R"("x\0y")"},
      {"x\0" "1"s, R"("x\u{0}1")"},        // \0 before a digit would be an octal escape
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"a b\u00a0c", R"("a b\u{a0}c")"},   // only the plain space stays
      {"\u2028\u2029", R"("\u{2028}\u{2029}")"},
      {"\u200b\u200d\ufeff", R"("\u{200b}\u{200d}\u{feff}")"},
      {"e\u0301", R"("e\u{301}")"},        // a combining mark
      {"\ue000", R"("\u{e000}")"},         // private use
      {"\U000e0001", R"("\u{e0001}")"},    // a format character
      {"\u0378", R"("\u{378}")"},          // unassigned
      {"ولتو fa", R"("ولتو fa")"},
      {"\u09be", R"("\u{9be}")"},          // grapheme-extending spacing mark
  };
  for (const auto& [value, literal] : cases) EXPECT_EQ(quote_script_string(value), literal);
}

}  // namespace
}  // namespace zv::shell
