// The pattern parser: pattern string -> part list.
#include "framework/error.h"
#include "framework/url/url_pattern_parts.h"
#include "framework/url/url_pattern_tokenizer.h"

namespace zv::url::pattern {
namespace {

constexpr std::string_view kUnexpectedTokenError = "invalid URL pattern: unexpected text at offset ";
constexpr std::string_view kDuplicateNameError = "invalid URL pattern: duplicate group name ";

class PatternParser {
 public:
  PatternParser(const Options& options, const EncodingCallback& encode)
      : options_(options), encode_(encode), segment_wildcard_(segment_wildcard_regexp(options)) {}

  std::expected<PartList, std::string> run(std::string_view input) {
    auto tokens = tokenize(input, TokenizePolicy::Strict);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    tokens_ = std::move(*tokens);

    while (index_ < tokens_.size()) {
      // <prefix char><name><regexp><modifier>, any of them absent.
      const Token* char_token = try_consume(TokenType::Char);
      const Token* name_token = try_consume(TokenType::Name);
      const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      if (name_token || regexp_or_wildcard) {
        std::string_view prefix = char_token ? char_token->value : std::string_view{};
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_fixed_value_ += prefix;
          prefix = {};
        }
        ZV_TRY(maybe_add_part_from_pending_fixed_value());
        const Token* modifier_token = try_consume_modifier();
        auto added = add_part(prefix, name_token, regexp_or_wildcard, {}, modifier_token);
        ZV_TRY(added);
        continue;
      }

      // Plain text is collected, so that a run of it becomes one fixed-text part.
      const Token* fixed_token = char_token ? char_token : try_consume(TokenType::EscapedChar);
      if (fixed_token) {
        pending_fixed_value_ += fixed_token->value;
        continue;
      }

      // <open><text><name><regexp><text><close><modifier>; open and close are required.
      if (try_consume(TokenType::Open)) {
        std::string prefix = consume_text();
        name_token = try_consume(TokenType::Name);
        regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
        std::string suffix = consume_text();
        if (!try_consume(TokenType::Close)) return unexpected_token();
        const Token* modifier_token = try_consume_modifier();
        auto added = add_part(prefix, name_token, regexp_or_wildcard, suffix, modifier_token);
        ZV_TRY(added);
        continue;
      }

      ZV_TRY(maybe_add_part_from_pending_fixed_value());
      if (!try_consume(TokenType::End)) return unexpected_token();
    }
    return std::move(parts_);
  }

 private:
  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }

  const Token* try_consume_modifier() {
    if (const Token* token = try_consume(TokenType::OtherModifier)) return token;
    return try_consume(TokenType::Asterisk);
  }

  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::Regexp);
    if (!name_token && !token) token = try_consume(TokenType::Asterisk);
    return token;
  }

  std::string consume_text() {
    std::string result;
    while (true) {
      const Token* token = try_consume(TokenType::Char);
      if (!token) token = try_consume(TokenType::EscapedChar);
      if (!token) break;
      result += token->value;
    }
    return result;
  }

  std::unexpected<std::string> unexpected_token() const {
    std::size_t at = index_ < tokens_.size() ? tokens_[index_].index : 0;
    return std::unexpected(std::string(kUnexpectedTokenError) + std::to_string(at));
  }

  std::expected<void, std::string> maybe_add_part_from_pending_fixed_value() {
    if (pending_fixed_value_.empty()) return {};
    auto encoded = encode_(pending_fixed_value_);
    if (!encoded) return std::unexpected(std::move(encoded.error()));
    pending_fixed_value_.clear();
    parts_.push_back(Part{.type = PartType::FixedText, .value = std::move(*encoded)});
    return {};
  }

  std::expected<void, std::string> add_part(std::string_view prefix, const Token* name_token,
                                            const Token* regexp_or_wildcard, std::string_view suffix,
                                            const Token* modifier_token) {
    Modifier modifier = Modifier::None;
    if (modifier_token) {
      if (modifier_token->value == "?") modifier = Modifier::Optional;
      else if (modifier_token->value == "*") modifier = Modifier::ZeroOrMore;
      else if (modifier_token->value == "+") modifier = Modifier::OneOrMore;
    }

    // "{text}" without a modifier is plain text and joins its neighbours.
    if (!name_token && !regexp_or_wildcard && modifier == Modifier::None) {
      pending_fixed_value_ += prefix;
      return {};
    }
    if (auto added = maybe_add_part_from_pending_fixed_value(); !added) return added;

    // "{text}?": fixed text with a modifier stands alone.
    if (!name_token && !regexp_or_wildcard) {
      if (prefix.empty()) return {};
      auto encoded = encode_(prefix);
      if (!encoded) return std::unexpected(std::move(encoded.error()));
      parts_.push_back(Part{.type = PartType::FixedText, .value = std::move(*encoded), .modifier = modifier});
      return {};
    }

    // A group: its expression decides its type, so "(.*)" is the same as "*" and "([^/]+?)" as ":name".
    std::string regexp_value;
    if (!regexp_or_wildcard) regexp_value = segment_wildcard_;
    else if (regexp_or_wildcard->type == TokenType::Asterisk) regexp_value = kFullWildcardRegexp;
    else regexp_value = regexp_or_wildcard->value;

    PartType type = PartType::Regexp;
    if (regexp_value == segment_wildcard_) {
      type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      type = PartType::FullWildcard;
      regexp_value.clear();
    }

    std::string name;
    if (name_token) name = name_token->value;
    else name = std::to_string(next_numeric_name_++);
    for (const Part& part : parts_) {
      if (part.name == name) return std::unexpected(std::string(kDuplicateNameError) + "\"" + name + "\"");
    }

    auto encoded_prefix = encode_(prefix);
    if (!encoded_prefix) return std::unexpected(std::move(encoded_prefix.error()));
    auto encoded_suffix = encode_(suffix);
    if (!encoded_suffix) return std::unexpected(std::move(encoded_suffix.error()));
    parts_.push_back(Part{.type = type,
                          .value = std::move(regexp_value),
                          .modifier = modifier,
                          .name = std::move(name),
                          .prefix = std::move(*encoded_prefix),
                          .suffix = std::move(*encoded_suffix)});
    return {};
  }

  const Options& options_;
  const EncodingCallback& encode_;
  const std::string segment_wildcard_;
  std::vector<Token> tokens_;
  PartList parts_;
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  unsigned next_numeric_name_ = 0;
};

}  // namespace

std::expected<PartList, std::string> parse_pattern_string(std::string_view input, const Options& options,
                                                          const EncodingCallback& encode) {
  return PatternParser(options, encode).run(input);
}

}  // namespace zv::url::pattern
