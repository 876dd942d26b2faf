// The client's deadlines: 4 s to connect, 8 s to the reply's head, then 8 s afresh for a 2xx body. Each
// case is a test of its own so that ctest runs them side by side. The bounds check that a deadline was
// waited for and that it was the right one; the upper bounds leave room for a loaded machine.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/signin_net/signin_api_fixture.h"

namespace zv::signin {
namespace {

using namespace std::chrono_literals;
using zv::test::Reply;
using Clock = std::chrono::steady_clock;

const std::string ticket_body = R"({"ticket":"0123456789abcdef"})";

struct Timed {
  Outcome outcome;
  std::chrono::milliseconds took;
};

Timed timed_mint() {
  HttpClient client = http_client();
  const auto start = Clock::now();
  Outcome outcome = make_call(client, Call::Mint, "access");
  return {outcome, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)};
}

TEST_F(SigninApiTest, AServerThatNeverAnswersIsUnavailableAfterTheReplyDeadline) {
  Reply silent;
  silent.never_answer = true;
  server.on("POST", "/api/sso/ticket", silent);

  const Timed result = timed_mint();

  EXPECT_EQ(result.outcome.error, NetError::Unavailable);
  EXPECT_GE(result.took, 8000ms);
  EXPECT_LT(result.took, 12000ms);
  EXPECT_EQ(server.request_count(), 1u);
}

// A body that never ends is a bad reply once its own 8 s have run out, counted from the head's arrival.
struct StalledBodyCase {
  const char* name;
  std::chrono::milliseconds head_delay;
  std::chrono::milliseconds at_least;
  std::chrono::milliseconds below;
};

class StalledBody : public SigninApiTest, public ::testing::WithParamInterface<StalledBodyCase> {};

TEST_P(StalledBody, IsABadReplyAfterTheBodyDeadline) {
  const StalledBodyCase& c = GetParam();
  Reply stalled = Reply::json(200, ticket_body);
  stalled.head_delay = c.head_delay;
  stalled.body_prefix = 5;
  stalled.body_never_finishes = true;
  server.on("POST", "/api/sso/ticket", stalled);

  const Timed result = timed_mint();

  EXPECT_EQ(result.outcome.error, NetError::BadReply);
  EXPECT_GE(result.took, c.at_least);
  EXPECT_LT(result.took, c.below);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StalledBody,
    ::testing::Values(StalledBodyCase{"head_at_once", 0ms, 8000ms, 12000ms},
                      // The head after 5 s: the body gets its own 8 s afresh, so 13 s in all.
                      StalledBodyCase{"head_after_5_s_deadline_starts_afresh", 5000ms, 13000ms, 17000ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SigninApiTest, ASlowReplyWithinBothDeadlinesSucceeds) {
  // 5 s to the head and 5 s more to the end of the body: 10 s in all, more than either deadline alone.
  Reply slow = Reply::json(200, ticket_body);
  slow.head_delay = 5000ms;
  slow.body_prefix = 5;
  slow.body_delay = 5000ms;
  server.on("POST", "/api/sso/ticket", slow);

  const Timed result = timed_mint();

  EXPECT_EQ(result.outcome.error, std::nullopt);
  EXPECT_EQ(result.outcome.results, std::vector<std::string>{"0123456789abcdef"});
  EXPECT_GE(result.took, 10000ms);
}

TEST_F(SigninApiTest, AHostThatNeverCompletesTheHandshakeIsUnavailableAtTheConnectDeadline) {
  // A listener that takes the TCP connection (in its backlog) and never speaks TLS.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 16), 0);
  socklen_t length = sizeof address;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  testing::point_api_at("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)), server.ca_pem_path());

  const Timed result = timed_mint();
  ::close(listener);

  EXPECT_EQ(result.outcome.error, NetError::Unavailable);
  EXPECT_GE(result.took, 4000ms);
  EXPECT_LT(result.took, 7000ms);
}

TEST_F(SigninApiTest, ALogoutThatIsNeverAnsweredFailsAfterTheReplyDeadline) {
  Reply silent;
  silent.never_answer = true;
  server.on("POST", "/api/auth/logout", silent);
  HttpClient client = http_client();

  const auto start = Clock::now();
  const auto result = logout(client, "ref");
  const auto took = Clock::now() - start;

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), NetError::Unavailable);
  EXPECT_GE(took, 8000ms);
  EXPECT_LT(took, 12000ms);
}

}  // namespace
}  // namespace zv::signin
