#include "framework/acl/label_pattern.h"

#include <gtest/gtest.h>

namespace zv::fw::acl {
namespace {

struct LabelCase {
  const char* pattern;
  const char* label;
  bool matches;
};

TEST(LabelPattern, MatchesWholeLabelsCaseSensitively) {
  const LabelCase cases[] = {
      // The access table's own patterns.
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "Main", false},
      {"main", "mai", false},
      {"main", "", false},
      {"zelvi-battle-*", "zelvi-battle-", true},
      {"zelvi-battle-*", "zelvi-battle-7", true},
      {"zelvi-battle-*", "zelvi-battle-a-b", true},
      {"zelvi-battle-*", "zelvi-battle", false},
      {"zelvi-battle-*", "Zelvi-battle-1", false},
      {"zelvi-battle-*", "x-zelvi-battle-1", false},
      {"private-*", "private-", true},
      {"private-*", "private-x", true},
      {"private-*", "private", false},
      {"private-*", "zelvi-game", false},
      // Stars anywhere, several of them, and backtracking over partial matches.
      {"*", "", true},
      {"*", "anything", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyyca", false},
      {"*ab", "aab", true},
      {"*aab", "aaab", true},
      {"a**b", "ab", true},
      {"*-*", "zelvi-x", true},
      {"*-*", "zelvi", false},
      // One character, and sets.
      {"w?n", "win", true},
      {"w?n", "wn", false},
      {"w?n", "w\xC3\xA9n", true},  // one character of two bytes
      {"[ab]x", "bx", true},
      {"[ab]x", "cx", false},
      {"[a-c]", "b", true},
      {"[!a-c]", "b", false},
      {"[^a-c]", "d", true},
      {"[]]", "]", true},
      {"[*]", "*", true},
      {"[*]", "x", false},
      // Characters that are not pattern syntax match themselves.
      {"a.b", "a.b", true},
      {"a.b", "axb", false},
      {"a\\b", "a\\b", true},
  };
  for (const LabelCase& c : cases) {
    auto pattern = LabelPattern::compile(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->matches(c.label), c.matches) << '"' << c.pattern << "\" against \"" << c.label << '"';
    EXPECT_EQ(pattern->source(), c.pattern);
  }
}

TEST(LabelPattern, MalformedSetsDoNotCompile) {
  for (const char* source : {"[", "main[", "[abc", "[]", "[!", "[z-a]"}) {
    auto pattern = LabelPattern::compile(source);
    ASSERT_FALSE(pattern) << source;
    EXPECT_NE(pattern.error().find(source), std::string::npos) << pattern.error();
  }
}

}  // namespace
}  // namespace zv::fw::acl
