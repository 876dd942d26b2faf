// The client's own settings: trust, names, cookies, the fallback, and one client per operation.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shared-signin/src/net/json_response.h"
#include "tests/signin_net/signin_api_fixture.h"

namespace zv::signin {
namespace {

using zv::test::Reply;

const Reply ticket_reply = Reply::json(200, R"({"ticket":"0123456789abcdef"})");

TEST_F(SigninApiTest, TheStandardClientIsNotTheFallback) {
  HttpClient client = http_client();
  EXPECT_TRUE(client.usable());
  EXPECT_FALSE(client.is_fallback());
}

TEST_F(SigninApiTest, NoCookieIsStoredOrSent) {
  Reply with_cookie = ticket_reply;
  with_cookie.headers.emplace_back("Set-Cookie", "session=abc; Path=/; Secure");
  server.on("POST", "/api/sso/ticket", with_cookie);
  HttpClient client = http_client();

  ASSERT_TRUE(mint_ticket(client, "a").has_value());
  ASSERT_TRUE(mint_ticket(client, "a").has_value());

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].header("Cookie").has_value());
}

// Names the certificate holds, which libcurl resolves to loopback itself.
class ServerNames : public SigninApiTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ServerNames, AreReachedAndTrusted) {
  const std::string host = GetParam();
  if (host == "::1" && !server.has_ipv6()) GTEST_SKIP() << "no IPv6 loopback here";
  testing::point_api_at(server.url(host), server.ca_pem_path());
  server.on("POST", "/api/sso/ticket", ticket_reply);
  HttpClient client = http_client();

  const auto ticket = mint_ticket(client, "a");
  ASSERT_TRUE(ticket.has_value()) << net_error_name(ticket.error());
}

INSTANTIATE_TEST_SUITE_P(Hosts, ServerNames,
                         ::testing::Values("127.0.0.1", "localhost", "app.zelvi.localhost",
                                           "panel.zelvi.localhost", "::1"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '.' || c == ':') c = '_';
                           return name;
                         });

// Every way the server's certificate can fail to be trusted ends as unavailable, before any request.
struct TrustCase {
  const char* name;
  const char* host;
  enum { server_ca, no_extra_ca, missing_file, other_ca } trust;
};

class UntrustedServer : public SigninApiTest, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(UntrustedServer, IsUnavailable) {
  const TrustCase& c = GetParam();
  zv::test::HttpsServer other;  // only its authority is used
  std::string ca;
  switch (c.trust) {
    case TrustCase::server_ca: ca = server.ca_pem_path(); break;
    case TrustCase::no_extra_ca: ca = ""; break;
    case TrustCase::missing_file: ca = server.ca_pem_path() + ".missing"; break;
    case TrustCase::other_ca: ca = other.ca_pem_path(); break;
  }
  testing::point_api_at(server.url(c.host), ca);
  server.on("POST", "/api/sso/ticket", ticket_reply);
  HttpClient client = http_client();

  const auto ticket = mint_ticket(client, "a");

  ASSERT_FALSE(ticket.has_value());
  EXPECT_EQ(ticket.error(), NetError::Unavailable);
  EXPECT_EQ(server.request_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UntrustedServer,
    ::testing::Values(TrustCase{"system_trust_only", "127.0.0.1", TrustCase::no_extra_ca},
                      TrustCase{"unreadable_extra_file", "127.0.0.1", TrustCase::missing_file},
                      TrustCase{"another_authority", "127.0.0.1", TrustCase::other_ca},
                      TrustCase{"name_not_in_certificate", "other.localhost", TrustCase::server_ca}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SigninApiTest, AClosedPortIsUnavailable) {
  // A port that was just free: nothing listens there.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(probe);
  testing::point_api_at("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), server.ca_pem_path());
  HttpClient client = http_client();

  const auto ticket = mint_ticket(client, "a");
  ASSERT_FALSE(ticket.has_value());
  EXPECT_EQ(ticket.error(), NetError::Unavailable);
}

TEST_F(SigninApiTest, TheFallbackSettingsSendNoUserAgent) {
  server.on("POST", "/api/sso/ticket", ticket_reply);
  auto client = HttpClient::build(ClientSettings::fallback());
  ASSERT_TRUE(client.has_value());

  ASSERT_TRUE(mint_ticket(*client, "a").has_value());
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].header("User-Agent").has_value());
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer a");
}

TEST_F(SigninApiTest, DroppingAnOlderReplyLeavesTheNextRequestAlone) {
  server.on("POST", "/first", Reply::json(200, R"({"n":1})"));
  server.on("POST", "/second", Reply::json(200, R"({"n":2})"));
  HttpClient client = http_client();

  auto first = client.post_json("/first", "{}");
  ASSERT_TRUE(first.has_value());
  auto second = client.post_json("/second", "{}");
  ASSERT_TRUE(second.has_value());
  { HttpReply dropped = std::move(*first); }

  const auto value = read_json_response(std::move(*second));
  ASSERT_TRUE(value.has_value()) << net_error_name(value.error());
  EXPECT_EQ(value->at("n"), 2);
}

TEST(ClientSettings, StandardAndFallbackValues) {
  const ClientSettings standard = ClientSettings::standard();
  EXPECT_EQ(standard.user_agent, "ZelviDesktop-Signin/0.1.0");
  EXPECT_EQ(standard.connect_timeout, std::chrono::seconds(4));
  EXPECT_EQ(standard.reply_timeout, std::chrono::seconds(8));
  const ClientSettings fallback = ClientSettings::fallback();
  EXPECT_FALSE(fallback.user_agent.has_value());
  EXPECT_FALSE(fallback.connect_timeout.has_value());
  EXPECT_EQ(fallback.reply_timeout, std::chrono::seconds(30));
}

// Clients of operations on different threads, each with its own client, as the sign-in jobs run.
TEST_F(SigninApiTest, ClientsOnSeveralThreadsWorkSideBySide) {
  server.on("POST", "/api/sso/ticket", ticket_reply);
  std::atomic<int> succeeded = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      HttpClient client = http_client();
      for (int j = 0; j < 3; ++j) {
        if (mint_ticket(client, "a").has_value()) ++succeeded;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(succeeded.load(), 18);
  EXPECT_EQ(server.request_count(), 18u);
}

TEST(ClientSessionValue, MovingLeavesNoSecretBehind) {
  ClientSession session("user-1", "access-token-of-some-length", "refresh-token-of-some-length");
  ClientSession moved(std::move(session));
  EXPECT_EQ(moved.user_id, "user-1");
  EXPECT_EQ(moved.refresh_token, "refresh-token-of-some-length");
  EXPECT_TRUE(session.user_id.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(session.token.empty());
  EXPECT_TRUE(session.refresh_token.empty());
}

}  // namespace
}  // namespace zv::signin
