#pragma once
// The four requests of the sign-in API that this program makes. Each is blocking and sends one compact
// JSON body; none is retried.
#include <expected>
#include <string>
#include <string_view>

#include "shared-signin/src/net/client_session.h"
#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/net/net_error.h"

namespace zv::signin {

// The result of renewing a refresh token. Both are secrets, zeroed when destroyed or moved from.
struct RefreshedTokens {
  std::string access_token;   // the reply's "token"
  std::string refresh_token;  // the reply's "refreshToken"

  RefreshedTokens() = default;
  RefreshedTokens(std::string access_token, std::string refresh_token) noexcept;
  RefreshedTokens(RefreshedTokens&& other) noexcept;
  RefreshedTokens& operator=(RefreshedTokens&& other) noexcept;
  RefreshedTokens(const RefreshedTokens&) = delete;
  RefreshedTokens& operator=(const RefreshedTokens&) = delete;
  ~RefreshedTokens();
};

// POST /api/auth/refresh {"refreshToken":...}; the reply needs "token" and "refreshToken", both strings.
std::expected<RefreshedTokens, NetError> refresh_tokens(HttpClient& client, std::string_view refresh_token);

// POST /api/auth/logout {"everywhere":true,"refreshToken":...}, as sign_out_everywhere makes it. Waits for
// the reply's status and headers only; the body is never read. Success is any 2xx; 401/403 refused; other
// statuses and failures unavailable. The caller may ignore the outcome entirely.
std::expected<void, NetError> logout(HttpClient& client, std::string_view refresh_token);

// POST /api/sso/ticket {"panel":"sulo-desktop"} with "Authorization: Bearer <access_token>", the token sent
// exactly as given. A token that cannot be a header value sends nothing: unavailable. The reply needs
// "ticket", a string of at least 16 bytes; the result is that ticket (a secret: the caller wipes it).
std::expected<std::string, NetError> mint_ticket(HttpClient& client, std::string_view access_token);

// POST /api/sso/client-session {"ticket":...}, the ticket sent exactly as given. The reply needs "user", an
// object whose "id" is a non-empty string, then "token" and "refreshToken", both strings.
std::expected<ClientSession, NetError> exchange_ticket(HttpClient& client, std::string_view ticket);

}  // namespace zv::signin
