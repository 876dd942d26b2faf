#pragma once
// The shared sign-in record: who is signed in on this machine and the refresh token from which any of the
// platform's desktop applications can renew a web session. Its JSON text is an interchange format that
// every one of those applications writes and reads, so the rules here bind exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::signin {

// True when every byte is permitted in a refresh token (letters, digits, "+-./=_~"). Characters only:
// the empty text passes.
bool valid_token_chars(std::string_view text) noexcept;

class SharedRecord {
 public:
  // A record stamped with now_ms(), or nothing when the user id or the refresh token breaks its rule.
  static std::optional<SharedRecord> create(std::string_view user_id, std::string_view refresh_token);

  // The reader of the stored form: the object or the array form, or nothing. It never says why.
  static std::optional<SharedRecord> from_json(std::string_view text);

  // The stored form: {"v":1,"user_id":"...","refresh_token":"...","updated_at":N} without white space.
  // The caller owns the text and wipes it when done (secure_wipe).
  std::string to_json() const;

  std::uint8_t v() const noexcept { return v_; }
  const std::string& user_id() const noexcept { return user_id_; }
  const std::string& refresh_token() const noexcept { return refresh_token_; }
  std::int64_t updated_at() const noexcept { return updated_at_; }

  SharedRecord(const SharedRecord&) = default;
  SharedRecord(SharedRecord&&) noexcept = default;
  SharedRecord& operator=(const SharedRecord&) = default;
  SharedRecord& operator=(SharedRecord&&) noexcept = default;
  ~SharedRecord();

  friend bool operator==(const SharedRecord&, const SharedRecord&) = default;

 private:
  SharedRecord(std::string user_id, std::string refresh_token, std::int64_t updated_at);

  std::uint8_t v_ = 1;
  std::string user_id_;
  std::string refresh_token_;
  std::int64_t updated_at_ = 0;
};

}  // namespace zv::signin
