#include "framework/acl/label_pattern.h"

#include <string_view>

#include "text/utf8.h"

namespace zv::fw::acl {
namespace {

struct Decoded {
  char32_t c;
  std::size_t length;
};

// One character of UTF-8 text at `at` (which must be inside `text`). A byte that does not start a
// well-formed sequence stands for itself, mapped into the low-surrogate range that no valid text yields.
Decoded decode(std::string_view text, std::size_t at) noexcept {
  std::size_t next = at;
  const char32_t c = text::utf8::decode_raw(text, next);
  return {c, next - at};
}

std::string compile_error(std::string_view source, std::string_view reason) {
  std::string text = "label pattern \"";
  text.append(source).append("\": ").append(reason);
  return text;
}

}  // namespace

std::expected<LabelPattern, std::string> LabelPattern::compile(std::string_view source) {
  LabelPattern pattern;
  pattern.source_.assign(source);
  auto& tokens = pattern.tokens_;

  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (c == '*') {
      if (tokens.empty() || tokens.back().kind != Kind::AnyRun) tokens.push_back({Kind::AnyRun});
      ++i;
    } else if (c == '?') {
      tokens.push_back({Kind::AnyOne});
      ++i;
    } else if (c == '[') {
      Token set{Kind::Set};
      std::size_t j = i + 1;
      if (j < source.size() && (source[j] == '!' || source[j] == '^')) {
        set.negated = true;
        ++j;
      }
      set.begin = static_cast<std::uint32_t>(pattern.ranges_.size());
      bool first = true;
      while (true) {
        if (j >= source.size()) return std::unexpected(compile_error(source, "unclosed \"[\""));
        if (source[j] == ']' && !first) break;
        first = false;
        const Decoded low = decode(source, j);
        j += low.length;
        char32_t high = low.c;
        if (j + 1 < source.size() && source[j] == '-' && source[j + 1] != ']') {
          const Decoded upper = decode(source, j + 1);
          j += 1 + upper.length;
          high = upper.c;
          if (high < low.c) return std::unexpected(compile_error(source, "range runs backwards"));
        }
        pattern.ranges_.push_back({low.c, high});
      }
      set.end = static_cast<std::uint32_t>(pattern.ranges_.size());
      tokens.push_back(set);
      i = j + 1;
    } else {
      const std::size_t start = i;
      while (i < source.size() && source[i] != '*' && source[i] != '?' && source[i] != '[') ++i;
      const auto begin = static_cast<std::uint32_t>(pattern.literals_.size());
      pattern.literals_.append(source.substr(start, i - start));
      tokens.push_back({Kind::Literal, false, begin, static_cast<std::uint32_t>(pattern.literals_.size())});
    }
  }
  return pattern;
}

bool LabelPattern::matches_one(const Token& token, char32_t c) const noexcept {
  bool in_set = false;
  for (std::uint32_t r = token.begin; r < token.end && !in_set; ++r)
    in_set = ranges_[r].low <= c && c <= ranges_[r].high;
  return in_set != token.negated;
}

bool LabelPattern::matches(std::string_view label) const noexcept {
  // Left to right; on a mismatch, let the last "*" take one more character and go on after it. Every
  // other token matches in at most one way at a given place, so this finds a match whenever one exists.
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::size_t t = 0, at = 0;
  std::size_t star = none, star_at = 0;
  while (t < tokens_.size() || at < label.size()) {
    if (t < tokens_.size()) {
      const Token& token = tokens_[t];
      switch (token.kind) {
        case Kind::AnyRun:
          star = t++;
          star_at = at;
          continue;
        case Kind::Literal: {
          const std::string_view literal =
              std::string_view(literals_).substr(token.begin, token.end - token.begin);
          if (label.substr(at).starts_with(literal)) {
            at += literal.size();
            ++t;
            continue;
          }
          break;
        }
        case Kind::AnyOne:
        case Kind::Set:
          if (at < label.size()) {
            const Decoded d = decode(label, at);
            if (token.kind == Kind::AnyOne || matches_one(token, d.c)) {
              at += d.length;
              ++t;
              continue;
            }
          }
          break;
      }
    }
    if (star == none || star_at >= label.size()) return false;
    star_at += decode(label, star_at).length;
    at = star_at;
    t = star + 1;
  }
  return true;
}

}  // namespace zv::fw::acl
