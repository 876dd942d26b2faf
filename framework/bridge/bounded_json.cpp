#include "framework/bridge/bounded_json.h"

#include <array>
#include <optional>

#include "text/utf16.h"

namespace zv::fw {

namespace {

using Json = nlohmann::json;

// Builds the value as the library's own reader does, and stops the read at the first array or object
// that would go one level too deep.
class BoundedBuilder {
 public:
  explicit BoundedBuilder(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) { return enter(true) && dom_.start_object(size); }
  bool key(Json::string_t& value) {
    if (depth_ == 1) member_ = value;
    return dom_.key(value);
  }
  bool end_object() { return leave(), dom_.end_object(); }
  bool start_array(std::size_t size) { return enter(false) && dom_.start_array(size); }
  bool end_array() { return leave(), dom_.end_array(); }
  template <class Exception>
  bool parse_error(std::size_t at, const std::string& token, const Exception& error) {
    return dom_.parse_error(at, token, error);
  }

  bool too_deep() const { return too_deep_; }
  // The member being read when the read stopped: only meaningful under a top-level object.
  std::string member() const { return top_is_object_ ? member_ : std::string(); }

 private:
  bool enter(bool object) {
    if (depth_ == kMaxJsonDepth) return too_deep_ = true, false;
    if (depth_ == 0) top_is_object_ = object;
    ++depth_;
    return true;
  }
  void leave() {
    if (depth_ == 1) member_.clear();
    --depth_;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
  bool top_is_object_ = false;
  std::string member_;
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape at `at`, if one is there.
std::optional<unsigned> escape_at(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int digit = hex_digit(text[i]);
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<unsigned>(digit);
  }
  return unit;
}

// The text with every lone surrogate escape inside a string turned into "\ufffd"; nothing when it has
// none. Whether the rest is JSON is the reader's business.
std::optional<std::string> without_lone_surrogates(std::string_view text) {
  std::string out;
  bool changed = false;
  bool in_string = false;
  std::size_t copied = 0;  // text before this is in `out` already
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      continue;
    }
    if (c == '"') {
      in_string = false;
      continue;
    }
    if (c != '\\') continue;
    auto unit = escape_at(text, i);
    if (!unit) {
      ++i;  // a two-character escape
      continue;
    }
    const bool high = text::utf16::is_high_surrogate(*unit), low = text::utf16::is_low_surrogate(*unit);
    if (high) {
      auto next = escape_at(text, i + 6);
      if (next && text::utf16::is_low_surrogate(*next)) {
        i += 11;  // a pair: both escapes stay
        continue;
      }
    }
    if (high || low) {
      out.append(text.substr(copied, i - copied)).append("\\ufffd");
      copied = i + 6;
      changed = true;
    }
    i += 5;
  }
  if (!changed) return std::nullopt;
  out.append(text.substr(copied));
  return out;
}

// Printable ASCII other than '"' and '\\': the bytes a plain string literal holds as they stand.
constexpr std::array<bool, 256> make_plain_table() {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x7F; ++c) table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return table;
}
constexpr std::array<bool, 256> kPlainByte = make_plain_table();

// The plain string literal that starts at `at` (its opening quote): its content, with `at` moved past
// the closing quote; nothing when it holds anything but plain bytes.
std::optional<std::string_view> plain_literal(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  const std::size_t start = at + 1;
  std::size_t end = start;
  while (end < text.size() && kPlainByte[static_cast<unsigned char>(text[end])]) ++end;
  if (end >= text.size() || text[end] != '"') return std::nullopt;
  at = end + 1;
  return text.substr(start, end - start);
}

// A non-empty object whose members are all plain strings, written without blanks as JSON.stringify
// writes it ({"data":"..."} of a large upload above all), read in one pass with one copy of each value;
// the library's reader grows a long string byte by byte and copies it again. Members that repeat keep
// the last value, as the library's reader keeps it. Nothing for any other text: the library reads it.
std::optional<Json> read_plain_string_object(std::string_view text) {
  if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::nullopt;
  Json object = Json::object();
  std::size_t at = 1;
  for (;;) {
    const auto key = plain_literal(text, at);
    if (!key || at >= text.size() || text[at] != ':') return std::nullopt;
    ++at;
    const auto value = plain_literal(text, at);
    if (!value || at >= text.size()) return std::nullopt;
    object[std::string(*key)] = std::string(*value);
    if (text[at] == '}') return at + 1 == text.size() ? std::optional<Json>(std::move(object)) : std::nullopt;
    if (text[at] != ',') return std::nullopt;
    ++at;
  }
}

std::expected<Json, JsonRefusal> read_once(std::string_view text) {
  Json value;
  BoundedBuilder builder(value);
  if (Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true)) return value;
  if (builder.too_deep()) return std::unexpected(JsonRefusal{JsonRefusal::Kind::TooDeep, builder.member()});
  return std::unexpected(JsonRefusal{JsonRefusal::Kind::NotJson, {}});
}

}  // namespace

std::expected<nlohmann::json, JsonRefusal> read_bounded_json(std::string_view text) {
  if (auto plain = read_plain_string_object(text)) return std::move(*plain);
  auto value = read_once(text);
  // The library refuses lone surrogate escapes; only then is the text looked at again.
  if (!value && value.error().kind == JsonRefusal::Kind::NotJson) {
    if (auto mended = without_lone_surrogates(text)) return read_once(*mended);
  }
  return value;
}

}  // namespace zv::fw
