#pragma once
// Tests of the sign-in API against a loopback HTTPS server whose authority the client trusts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/net/api_requests.h"
#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/net/net_error.h"
#include "tests/signin/api_endpoint_for_tests.h"
#include "tests/support/https_server.h"

namespace zv::signin {

inline void PrintTo(NetError error, std::ostream* out) { *out << net_error_name(error); }

class SigninApiTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::point_api_at(server.url(), server.ca_pem_path()); }

  zv::test::HttpsServer server;
};

// The four requests behind one switch, so that one table can drive them all.
enum class Call { Refresh, Logout, Mint, Exchange };

inline std::string_view path_of(Call call) {
  switch (call) {
    case Call::Refresh: return "/api/auth/refresh";
    case Call::Logout: return "/api/auth/logout";
    case Call::Mint: return "/api/sso/ticket";
    case Call::Exchange: return "/api/sso/client-session";
  }
  return "";
}

// What a request gave: its error, or its result texts (ticket; user id, token, refresh token; access
// token, refresh token; nothing for logout).
struct Outcome {
  std::optional<NetError> error;
  std::vector<std::string> results;
};

inline Outcome make_call(HttpClient& client, Call call, std::string_view credential) {
  switch (call) {
    case Call::Refresh: {
      auto result = refresh_tokens(client, credential);
      if (!result) return {result.error(), {}};
      return {std::nullopt, {result->access_token, result->refresh_token}};
    }
    case Call::Logout: {
      auto result = logout(client, credential);
      if (!result) return {result.error(), {}};
      return {};
    }
    case Call::Mint: {
      auto result = mint_ticket(client, credential);
      if (!result) return {result.error(), {}};
      return {std::nullopt, {*result}};
    }
    case Call::Exchange: {
      auto result = exchange_ticket(client, credential);
      if (!result) return {result.error(), {}};
      return {std::nullopt, {result->user_id, result->token, result->refresh_token}};
    }
  }
  return {};
}

}  // namespace zv::signin
