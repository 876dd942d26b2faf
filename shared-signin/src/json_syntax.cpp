#include "shared-signin/src/json_syntax.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "text/utf16.h"
#include "text/utf8.h"

namespace zv::signin {
namespace {

class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  bool whole_text() {
    skip_white_space();
    if (!value()) return false;
    skip_white_space();
    return at_ == text_.size();
  }

 private:
  // Values nest through an explicit stack of open containers, so depth costs no call stack.
  bool value() {
    std::vector<char> open;  // '{' or '['
    for (;;) {
      skip_white_space();
      if (at_end()) return false;
      const char c = text_[at_];
      if (c == '{' || c == '[') {
        ++at_;
        skip_white_space();
        if (!at_end() && text_[at_] == (c == '{' ? '}' : ']')) {
          ++at_;  // empty container: a complete value
        } else {
          open.push_back(c);
          if (c == '{' && !member_name()) return false;
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // A value is complete: close containers or go on to the next element.
      for (;;) {
        if (open.empty()) return true;
        skip_white_space();
        if (at_end()) return false;
        const char next = text_[at_++];
        if (next == ',') {
          if (open.back() == '{' && !member_name()) return false;
          break;
        }
        if (next != (open.back() == '{' ? '}' : ']')) return false;
        open.pop_back();
      }
    }
  }

  // A member's name and its colon.
  bool member_name() {
    skip_white_space();
    if (at_end() || text_[at_] != '"' || !string()) return false;
    skip_white_space();
    if (at_end() || text_[at_] != ':') return false;
    ++at_;
    return true;
  }

  bool scalar() {
    switch (text_[at_]) {
      case '"': return string();
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default: return number();
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  bool number() {
    const auto digits = [this] {
      const std::size_t from = at_;
      while (!at_end() && is_digit(text_[at_])) ++at_;
      return at_ > from;
    };
    if (!at_end() && text_[at_] == '-') ++at_;
    if (!at_end() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (!at_end() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return false;
    }
    if (!at_end() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (!at_end() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    return true;
  }

  bool string() {
    ++at_;  // the opening quotation mark
    for (;;) {
      if (at_end()) return false;
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return true;
      }
      if (byte < 0x20) return false;
      if (byte >= 0x80) {
        if (!text::utf8::decode_strict(text_, at_)) return false;
        continue;
      }
      ++at_;
      if (byte == '\\' && !escape()) return false;
    }
  }

  // After the reverse solidus.
  bool escape() {
    if (at_end()) return false;
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': return true;
      case 'u': break;
      default: return false;
    }
    const auto unit = hex4();
    if (!unit) return false;
    if (text::utf16::is_low_surrogate(*unit)) return false;  // a low surrogate without its high one
    if (!text::utf16::is_high_surrogate(*unit)) return true;
    if (text_.substr(at_, 2) != "\\u") return false;
    at_ += 2;
    const auto low = hex4();
    return low && text::utf16::is_low_surrogate(*low);
  }

  std::optional<unsigned> hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
      else return std::nullopt;
    }
    return value;
  }

  void skip_white_space() {
    while (!at_end() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  bool at_end() const { return at_ >= text_.size(); }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool is_single_json_value(std::string_view text) { return Checker(text).whole_text(); }

}  // namespace zv::signin
