#include "shared-signin/src/shared_record.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "shared-signin/src/clock.h"
#include "shared-signin/src/json_string.h"
#include "shared-signin/src/json_syntax.h"
#include "shared-signin/src/secret_json.h"
#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/wiped_bytes.h"
#include "text/utf16.h"

namespace zv::signin {
namespace {

constexpr std::size_t kUserIdMax = 64;
constexpr std::size_t kRefreshTokenMin = 16;
constexpr std::size_t kRefreshTokenMax = 4096;

bool is_ascii_alnum(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool valid_user_id_chars(std::string_view text) noexcept {
  for (const char c : text) {
    if (!is_ascii_alnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

// The rules in the order in which they are checked: user id length, its characters, refresh token
// length, its characters.
bool texts_pass(std::string_view user_id, std::string_view refresh_token) noexcept {
  return !user_id.empty() && user_id.size() <= kUserIdMax && valid_user_id_chars(user_id) &&
         refresh_token.size() >= kRefreshTokenMin && refresh_token.size() <= kRefreshTokenMax &&
         valid_token_chars(refresh_token);
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view t) noexcept {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    return i > from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.' && (++i, !digits())) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// The parser converts a number that fits no 64-bit integer with strtod and refuses an infinite result.
bool beyond_double(std::string_view number) {
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string terminated(number);
  return std::isinf(::strtod_l(terminated.c_str(), nullptr, c_locale));
}

std::optional<unsigned> hex4(std::string_view text, std::size_t at) noexcept {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, value, 16);
  if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
  return value;
}

// nlohmann-json refuses two forms that the JSON grammar allows: a number beyond the range of a double
// (1e999, an integer of hundreds of digits) and a \u escape of a lone surrogate. Under a member that the
// reader skips, either must be skipped like any other value. This pass rewrites such a number as 0.0 and
// such an escape as \uFFFD before the parse. Each replacement is a token of the same kind, so a text that
// is not JSON stays so; where the record needs the value it still fails there: v and updated_at must not
// have a fraction, user_id and refresh_token must be ASCII, and a member name holding the escape is none of
// the four. Nothing when the text needs no rewriting, the usual case.
std::optional<WipedString> rewrite_for_parser(std::string_view text) {
  std::optional<WipedString> out;
  std::size_t copied = 0;
  const auto replace = [&](std::size_t from, std::size_t to, std::string_view with) {
    if (!out) out.emplace().reserve(text.size());  // no replacement is longer than its original
    out->append(text.substr(copied, from - copied));
    out->append(with);
    copied = to;
  };
  const auto in_number = [](char c) {
    return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
  };

  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"';) {
        if (text[i] != '\\') {
          ++i;
          continue;
        }
        const auto unit = text.substr(i + 1, 1) == "u" ? hex4(text, i + 2) : std::nullopt;
        if (!unit) {
          i += 2;  // any other escape, or a malformed one that the parser refuses
          continue;
        }
        if (text::utf16::is_high_surrogate(*unit) && text.substr(i + 6, 2) == "\\u") {
          if (const auto next = hex4(text, i + 8); next && text::utf16::is_low_surrogate(*next)) {
            i += 12;
            continue;
          }
        }
        if (text::utf16::is_surrogate(*unit)) replace(i, i + 6, "\\uFFFD");
        i += 6;
      }
      ++i;  // the closing quotation mark
    } else if (in_number(text[i])) {
      std::size_t end = i;
      while (end < text.size() && in_number(text[end])) ++end;
      const auto run = text.substr(i, end - i);
      if (is_json_number(run) && beyond_double(run)) replace(i, end, "0.0");
      i = end;
    } else {
      ++i;
    }
  }
  if (out) out->append(text.substr(copied));
  return out;
}

// Its strings are WipedString, so the parser's buffer of each decoded string is zeroed as it grows.
using RecordJson = SecretJson;

enum Field : std::size_t { V, UserId, RefreshToken, UpdatedAt, FieldCount };
constexpr std::array<std::string_view, FieldCount> kFieldNames = {"v", "user_id", "refresh_token",
                                                                  "updated_at"};

// Reads the object or the array form as the parser reports it, value by value. Any value of the wrong
// kind stops the parse at once; members of other names are skipped whatever they hold.
class RecordReader final : public nlohmann::json_sax<RecordJson> {
 public:
  std::optional<std::uint64_t> v;
  WipedString user_id;
  WipedString refresh_token;
  std::int64_t updated_at = 0;

  ~RecordReader() override {
    secure_wipe(user_id);
    secure_wipe(refresh_token);
  }

  bool null() override { return other_scalar(); }
  bool boolean(bool) override { return other_scalar(); }
  bool binary(binary_t&) override { return other_scalar(); }
  bool number_float(number_float_t, const string_t&) override { return other_scalar(); }

  bool number_unsigned(number_unsigned_t value) override {
    const Route r = route();
    if (r.kind != Route::Field) return r.kind == Route::Skip;
    if (r.field == V && value <= 255) return (v = value), true;
    if (r.field == UpdatedAt && value <= std::numeric_limits<std::int64_t>::max()) {
      return (updated_at = static_cast<std::int64_t>(value)), true;
    }
    return false;
  }

  bool number_integer(number_integer_t value) override {
    const Route r = route();
    if (r.kind != Route::Field) return r.kind == Route::Skip;
    if (r.field == V && value >= 0 && value <= 255) return (v = value), true;
    if (r.field == UpdatedAt) return (updated_at = value), true;
    return false;
  }

  bool string(string_t& value) override {
    const Route r = route();
    bool accepted = r.kind == Route::Skip;
    if (r.kind == Route::Field && r.field == UserId) accepted = (user_id.assign(value), true);
    if (r.kind == Route::Field && r.field == RefreshToken) {
      accepted = (refresh_token.assign(value), true);
    }
    secure_wipe(value);  // the parser's own buffer of the decoded string
    return accepted;
  }

  bool start_object(std::size_t) override { return open(Form::Object); }
  bool start_array(std::size_t) override { return open(Form::Array); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    slot_.reset();
    for (std::size_t field = 0; field < FieldCount; ++field) {
      if (std::string_view(name.data(), name.size()) != kFieldNames[field]) continue;
      if (seen_[field]) return false;  // a duplicate makes the record absent, even with equal values
      seen_[field] = true;
      slot_ = field;
    }
    return true;
  }

  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  bool complete() const noexcept { return complete_; }

 private:
  enum class Form { None, Object, Array };
  struct Route {
    enum Kind { Top, Skip, Field, Fail } kind;
    std::size_t field = 0;
  };

  // Where the value that the parser reports now belongs.
  Route route() {
    if (depth_ == 0) return {Route::Top};
    if (depth_ > 1) return {Route::Skip};
    if (form_ == Form::Object) {
      const auto slot = std::exchange(slot_, std::nullopt);
      return slot ? Route{Route::Field, *slot} : Route{Route::Skip};
    }
    const std::size_t index = elements_++;
    return index < FieldCount ? Route{Route::Field, index} : Route{Route::Fail};
  }

  bool other_scalar() { return route().kind == Route::Skip; }

  bool open(Form form) {
    const Route r = route();
    if (r.kind == Route::Top) {
      form_ = form;
    } else if (r.kind != Route::Skip) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool close() {
    if (--depth_ != 0) return true;
    if (form_ == Form::Object) {
      complete_ = seen_[V] && seen_[UserId] && seen_[RefreshToken];
    } else {
      complete_ = elements_ >= 3 && elements_ <= FieldCount;
    }
    return complete_;
  }

  Form form_ = Form::None;
  std::size_t depth_ = 0;
  std::optional<std::size_t> slot_;
  std::array<bool, FieldCount> seen_{};
  std::size_t elements_ = 0;
  bool complete_ = false;
};

}  // namespace

bool valid_token_chars(std::string_view text) noexcept {
  for (const char c : text) {
    switch (c) {
      case '+':
      case '-':
      case '.':
      case '/':
      case '=':
      case '_':
      case '~': continue;
      default:
        if (!is_ascii_alnum(c)) return false;
    }
  }
  return true;
}

SharedRecord::SharedRecord(std::string user_id, std::string refresh_token, std::int64_t updated_at)
    : user_id_(std::move(user_id)), refresh_token_(std::move(refresh_token)), updated_at_(updated_at) {}

SharedRecord::~SharedRecord() {
  secure_wipe(user_id_);
  secure_wipe(refresh_token_);
}

std::optional<SharedRecord> SharedRecord::create(std::string_view user_id, std::string_view refresh_token) {
  if (!texts_pass(user_id, refresh_token)) return std::nullopt;
  return SharedRecord(std::string(user_id), std::string(refresh_token), now_ms());
}

std::string SharedRecord::to_json() const {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), updated_at_).ptr;
  const std::string_view stamp(digits.data(), static_cast<std::size_t>(end - digits.data()));

  // Both texts passed their rules: no character of theirs needs an escape, so the size reserved is exact.
  std::string out;
  out.reserve(53 + user_id_.size() + refresh_token_.size() + stamp.size());
  out.append("{\"v\":1,\"user_id\":");
  append_json_string(out, user_id_);
  out.append(",\"refresh_token\":");
  append_json_string(out, refresh_token_);
  out.append(",\"updated_at\":");
  out.append(stamp);
  out.push_back('}');
  return out;
}

std::optional<SharedRecord> SharedRecord::from_json(std::string_view text) {
  // The parser would take a NUL byte for the end of the input and skips a byte-order mark; neither is
  // white space, so either makes the text something other than one JSON value.
  if (text.find('\0') != std::string_view::npos || text.starts_with("\xEF\xBB\xBF")) {
    return std::nullopt;
  }
  const auto rewritten = rewrite_for_parser(text);
  if (rewritten) text = std::string_view(rewritten->data(), rewritten->size());
  // With the two rewritten forms gone, the check accepts exactly what the parser does; a text it refuses
  // never reaches the parser, which would copy the text it read into an error message.
  if (!is_single_json_value(text)) return std::nullopt;
  RecordReader reader;
  try {
    // Read as WipedByte, so that the parser's buffer of each token's raw bytes is zeroed when freed. The
    // JSON parser itself, since basic_json::sax_parse also builds the binary formats' readers, which take
    // no string type but std::string.
    auto input = nlohmann::detail::input_adapter(WipedByteIterator(text.data()),
                                                 WipedByteIterator(text.data() + text.size()));
    nlohmann::detail::parser<RecordJson, decltype(input)> parser(std::move(input), nullptr,
                                                                 /*allow_exceptions=*/true,
                                                                 /*skip_comments=*/false);
    if (!parser.sax_parse(&reader, /*strict=*/true) || !reader.complete()) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  if (reader.v != 1u) return std::nullopt;
  const std::string_view user_id(reader.user_id.data(), reader.user_id.size());
  const std::string_view refresh_token(reader.refresh_token.data(), reader.refresh_token.size());
  if (!texts_pass(user_id, refresh_token)) return std::nullopt;
  return SharedRecord(std::string(user_id), std::string(refresh_token), reader.updated_at);
}

}  // namespace zv::signin
