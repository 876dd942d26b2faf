#pragma once
// The platform's sign-in API as the mock platform serves it on the loopback server: it issues access
// tokens, refresh tokens and one-time tickets of its own, accepts only what it issued (or what a test
// registered), and can be told to fail a request. Every secret it hands out or accepts is remembered, so
// that a test can look for each of them where none may appear; those it makes carry kSecretMark.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/https_server.h"

namespace zv::e2e {

// In every secret of these tests, so that even a part of one is found.
inline constexpr const char* kSecretMark = "SECRET";

class MockSigninApi {
 public:
  // Serves /api/auth/refresh, /api/auth/logout, /api/sso/ticket, /api/sso/client-session and the
  // hand-off page /api/sso/session (which shows `handoff_page`) on `server`.
  MockSigninApi(test::HttpsServer& server, std::string handoff_page);

  // A refresh token that the API takes for `user_id`, as if an earlier sign-in had issued it.
  void accept_refresh_token(const std::string& refresh_token, const std::string& user_id);
  // An access token of a page's own sign-in, good for one ticket request.
  void accept_access_token(const std::string& access_token, const std::string& user_id);
  // A one-time ticket of a page's own sign-in, good for one exchange.
  void accept_ticket(const std::string& ticket, const std::string& user_id);

  // What the requests answer. A status other than 200 is answered with an empty JSON object.
  struct Behaviour {
    int refresh_status = 200;
    bool short_refresh_token = false;  // the refresh reply's "refreshToken" breaks the record's rule
    int ticket_status = 200;
    // An exchanged refresh token is refused from then on, as a platform that rotates strictly does.
    bool refresh_tokens_are_one_time = true;
    std::chrono::milliseconds latency{0};  // before every API reply
  };
  void set(Behaviour behaviour);

  std::vector<std::string> issued_refresh_tokens() const;
  std::size_t refused_count() const;  // 401 replies given
  // Every token, ticket, refresh token and user id the API issued or was told to accept.
  std::vector<std::string> secrets() const;

 private:
  test::Reply refresh(const test::RecordedRequest& request);
  test::Reply ticket(const test::RecordedRequest& request);
  test::Reply client_session(const test::RecordedRequest& request);
  std::string issue(const std::string& kind);  // with the lock held
  test::Reply refused();                       // with the lock held

  mutable std::mutex mutex_;
  Behaviour behaviour_;
  std::size_t serial_ = 0;
  std::map<std::string, std::string> refresh_tokens_;  // valid refresh token -> user id
  std::map<std::string, std::string> access_tokens_;   // valid access token -> user id
  std::map<std::string, std::string> tickets_;         // unspent ticket -> user id
  std::vector<std::string> issued_refresh_;
  std::set<std::string> secrets_;
  std::size_t refused_ = 0;
};

}  // namespace zv::e2e
