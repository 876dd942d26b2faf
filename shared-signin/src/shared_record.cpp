#include "shared-signin/src/shared_record.h"

#include <array>
#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared-signin/src/clock.h"
#include "shared-signin/src/secure_wipe.h"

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

// Appends `text` as a JSON string. No permitted character needs an escape; the others are escaped by the
// JSON rules, and '/' is written as it is.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (byte < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

using RecordJson = nlohmann::json;

enum Field : std::size_t { kV, kUserId, kRefreshToken, kUpdatedAt, kFieldCount };
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {"v", "user_id", "refresh_token",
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
    if (r.kind != Route::kField) return r.kind == Route::kSkip;
    if (r.field == kV && value <= 255) return (v = value), true;
    if (r.field == kUpdatedAt && value <= std::numeric_limits<std::int64_t>::max()) {
      return (updated_at = static_cast<std::int64_t>(value)), true;
    }
    return false;
  }

  bool number_integer(number_integer_t value) override {
    const Route r = route();
    if (r.kind != Route::kField) return r.kind == Route::kSkip;
    if (r.field == kV && value >= 0 && value <= 255) return (v = value), true;
    if (r.field == kUpdatedAt) return (updated_at = value), true;
    return false;
  }

  bool string(string_t& value) override {
    const Route r = route();
    bool accepted = r.kind == Route::kSkip;
    if (r.kind == Route::kField && r.field == kUserId) accepted = (user_id.assign(value), true);
    if (r.kind == Route::kField && r.field == kRefreshToken) {
      accepted = (refresh_token.assign(value), true);
    }
    secure_wipe(value);  // the parser's own buffer of the decoded string
    return accepted;
  }

  bool start_object(std::size_t) override { return open(Form::kObject); }
  bool start_array(std::size_t) override { return open(Form::kArray); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    slot_.reset();
    for (std::size_t field = 0; field < kFieldCount; ++field) {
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
  enum class Form { kNone, kObject, kArray };
  struct Route {
    enum Kind { kTop, kSkip, kField, kFail } kind;
    std::size_t field = 0;
  };

  // Where the value that the parser reports now belongs.
  Route route() {
    if (depth_ == 0) return {Route::kTop};
    if (depth_ > 1) return {Route::kSkip};
    if (form_ == Form::kObject) {
      const auto slot = std::exchange(slot_, std::nullopt);
      return slot ? Route{Route::kField, *slot} : Route{Route::kSkip};
    }
    const std::size_t index = elements_++;
    return index < kFieldCount ? Route{Route::kField, index} : Route{Route::kFail};
  }

  bool other_scalar() { return route().kind == Route::kSkip; }

  bool open(Form form) {
    const Route r = route();
    if (r.kind == Route::kTop) {
      form_ = form;
    } else if (r.kind != Route::kSkip) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool close() {
    if (--depth_ != 0) return true;
    if (form_ == Form::kObject) {
      complete_ = seen_[kV] && seen_[kUserId] && seen_[kRefreshToken];
    } else {
      complete_ = elements_ >= 3 && elements_ <= kFieldCount;
    }
    return complete_;
  }

  Form form_ = Form::kNone;
  std::size_t depth_ = 0;
  std::optional<std::size_t> slot_;
  std::array<bool, kFieldCount> seen_{};
  std::size_t elements_ = 0;
  bool complete_ = false;
};

}  // namespace

bool valid_token_chars(std::string_view text) noexcept {
  for (const char c : text) {
    switch (c) {
      case '+': case '-': case '.': case '/': case '=': case '_': case '~': continue;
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

std::optional<SharedRecord> SharedRecord::create(std::string_view user_id,
                                                 std::string_view refresh_token) {
  if (!texts_pass(user_id, refresh_token)) return std::nullopt;
  return SharedRecord(std::string(user_id), std::string(refresh_token), now_ms());
}

std::string SharedRecord::to_json() const {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), updated_at_).ptr;
  const std::string_view stamp(digits.data(), static_cast<std::size_t>(end - digits.data()));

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
  RecordReader reader;
  try {
    if (!RecordJson::sax_parse(text, &reader) || !reader.complete()) return std::nullopt;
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
