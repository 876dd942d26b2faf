#include "framework/url/url_pattern_tokenizer.h"

#include "text/utf8.h"

namespace zv::url::pattern {
namespace {

constexpr std::string_view kInvalidPatternError = "invalid URL pattern: malformed text at offset ";

bool is_ascii(char32_t c) { return c <= 0x7F; }

// The standard's tokenizer, with positions counted in bytes instead of code points: every position it
// compares is a code point boundary, so the two countings agree.
class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  std::expected<std::vector<Token>, std::string> run() {
    while (index_ < input_.size()) {
      seek_and_get_next_code_point(index_);
      if (!step()) return std::unexpected(std::string(kInvalidPatternError) + std::to_string(failed_at_));
    }
    add_token(TokenType::End, index_, index_, 0);
    return std::move(tokens_);
  }

 private:
  // Consumes one token starting at index_; false on a strict-policy error.
  bool step() {
    switch (code_point_) {
      case '*': add_token_with_default_position_and_length(TokenType::Asterisk); return true;
      case '+':
      case '?': add_token_with_default_position_and_length(TokenType::OtherModifier); return true;
      case '\\': {
        if (next_index_ == input_.size()) return tokenizing_error(next_index_, index_);
        std::size_t escaped_index = next_index_;
        get_next_code_point();
        add_token_with_default_length(TokenType::EscapedChar, next_index_, escaped_index);
        return true;
      }
      case '{': add_token_with_default_position_and_length(TokenType::Open); return true;
      case '}': add_token_with_default_position_and_length(TokenType::Close); return true;
      case ':': return name();
      case '(': return regexp();
      default: add_token_with_default_position_and_length(TokenType::Char); return true;
    }
  }

  bool name() {
    std::size_t name_position = next_index_;
    const std::size_t name_start = name_position;
    while (name_position < input_.size()) {
      seek_and_get_next_code_point(name_position);
      if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
      name_position = next_index_;
    }
    if (name_position <= name_start) return tokenizing_error(name_start, index_);
    add_token_with_default_length(TokenType::Name, name_position, name_start);
    return true;
  }

  bool regexp() {
    int depth = 1;
    std::size_t regexp_position = next_index_;
    const std::size_t regexp_start = regexp_position;
    while (regexp_position < input_.size()) {
      seek_and_get_next_code_point(regexp_position);
      // Only ASCII may appear in a regexp group, so it cannot hide a component separator.
      if (!is_ascii(code_point_)) return tokenizing_error(regexp_start, index_);
      // A group must not start with "?": "(?:", "(?=" and the like would change what the group means.
      if (regexp_position == regexp_start && code_point_ == '?')
        return tokenizing_error(regexp_start, index_);
      if (code_point_ == '\\') {
        if (next_index_ == input_.size()) return tokenizing_error(regexp_start, index_);
        get_next_code_point();
        if (!is_ascii(code_point_)) return tokenizing_error(regexp_start, index_);
        regexp_position = next_index_;
        continue;
      }
      if (code_point_ == ')') {
        if (--depth == 0) {
          regexp_position = next_index_;
          break;
        }
      } else if (code_point_ == '(') {
        ++depth;
        // Nested groups must be non-capturing or assertions, so that group numbers stay ours.
        if (next_index_ == input_.size()) return tokenizing_error(regexp_start, index_);
        std::size_t temporary_position = next_index_;
        get_next_code_point();
        if (code_point_ != '?') return tokenizing_error(regexp_start, index_);
        next_index_ = temporary_position;
      }
      regexp_position = next_index_;
    }
    if (depth != 0) return tokenizing_error(regexp_start, index_);
    std::size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) return tokenizing_error(regexp_start, index_);
    add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
    return true;
  }

  void get_next_code_point() { code_point_ = text::utf8::decode(input_, next_index_); }

  void seek_and_get_next_code_point(std::size_t index) {
    next_index_ = index;
    get_next_code_point();
  }

  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    tokens_.push_back(Token{type, index_, input_.substr(value_position, value_length)});
    index_ = next_position;
  }

  void add_token_with_default_length(TokenType type, std::size_t next_position, std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }

  void add_token_with_default_position_and_length(TokenType type) {
    add_token_with_default_length(type, next_index_, index_);
  }

  bool tokenizing_error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::Strict) {
      failed_at_ = index_;
      return false;
    }
    add_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
    return true;
  }

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
  std::size_t failed_at_ = 0;
};

}  // namespace

std::expected<std::vector<Token>, std::string> tokenize(std::string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace zv::url::pattern
