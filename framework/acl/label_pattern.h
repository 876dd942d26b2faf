#pragma once
// A shell-style pattern over window and web-view labels. It must match the whole label, case-sensitively:
// "*" matches any run of characters (none included), "?" exactly one character, and "[...]" one character
// of a set ("[a-z0-9]", negated with a leading "!" or "^"; a "]" right after the opening bracket belongs to
// the set). Every other character matches itself. Characters are UTF-8 code points; a byte that is not
// part of valid UTF-8 counts as a character of its own.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zv::fw::acl {

class LabelPattern {
 public:
  // Fails on an unclosed "[" or a set whose range runs backwards ("[z-a]").
  static std::expected<LabelPattern, std::string> compile(std::string_view source);

  std::string_view source() const noexcept { return source_; }
  // Does not allocate.
  bool matches(std::string_view label) const noexcept;

 private:
  enum class Kind : std::uint8_t { Literal, AnyRun, AnyOne, Set };
  struct Token {
    Kind kind;
    bool negated = false;
    std::uint32_t begin = 0;  // Literal: byte range in literals_; Set: range in ranges_
    std::uint32_t end = 0;
  };
  struct Range {
    char32_t low, high;
  };

  bool matches_one(const Token& token, char32_t c) const noexcept;

  std::string source_;
  std::string literals_;
  std::vector<Range> ranges_;
  std::vector<Token> tokens_;
};

}  // namespace zv::fw::acl
