#pragma once
// The lexer of URL pattern strings: splits a pattern into tokens ("{", "}", ":name", "(regexp)", modifiers,
// escaped and plain characters). Positions and values are byte offsets and byte ranges of the UTF-8 input.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zv::url::pattern {

enum class TokenType {
  Open,           // "{"
  Close,          // "}"
  Regexp,         // "(...)"; the value is the text between the parentheses
  Name,           // ":name"; the value is the name without ':'
  Char,           // a character with no meaning of its own
  EscapedChar,    // "\x"; the value is the escaped character
  OtherModifier,  // "?" or "+"
  Asterisk,       // "*": a full wildcard or a modifier
  End,            // the end of the input
  InvalidChar,    // text that is not well formed; only produced by the lenient policy
};

struct Token {
  TokenType type = TokenType::InvalidChar;
  std::size_t index = 0;   // byte offset of the token's first character in the input
  std::string_view value;  // a view into the tokenized input
};

// Strict fails on the first malformed construct; lenient turns it into an InvalidChar token and goes on
// (the constructor-string parser needs to see past such text to find the component boundaries).
enum class TokenizePolicy { Strict, Lenient };

// The token list of `input`, always ending with an End token. The views point into `input`.
std::expected<std::vector<Token>, std::string> tokenize(std::string_view input, TokenizePolicy policy);

// The ECMAScript IdentifierStart (first) or IdentifierPart (later) code points, which a group name may use.
bool is_valid_name_code_point(char32_t code_point, bool first);

}  // namespace zv::url::pattern
