#pragma once
// The result of exchanging a one-time ticket: who signed in, and their new credentials.
#include <string>

namespace zv::signin {

// Every field is a secret: the strings are zeroed when the value is destroyed or moved from.
struct ClientSession {
  std::string user_id;        // the reply's "user"."id", at least one byte
  std::string token;          // the reply's "token": an access token, which every caller drops
  std::string refresh_token;  // the reply's "refreshToken"

  ClientSession() = default;
  ClientSession(std::string user_id, std::string token, std::string refresh_token) noexcept;
  ClientSession(ClientSession&& other) noexcept;
  ClientSession& operator=(ClientSession&& other) noexcept;
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;
  ~ClientSession();
};

}  // namespace zv::signin
