// Every request's reply handling and wire form, against the loopback HTTPS server.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "tests/signin_net/signin_api_fixture.h"

namespace zv::signin {
namespace {

using zv::test::Reply;

// The three outcomes the rows below tell apart. Status comes first: 401 and 403 give refused, the
// other non-2xx rows give unavailable, and bad_reply is left for a 2xx whose body cannot be used.
constexpr NetError refused = NetError::Refused;
constexpr NetError unavailable = NetError::Unavailable;
constexpr NetError bad_reply = NetError::BadReply;

// A good exchange reply with an extra "name" member that the request must pass over. Rows of
// reply_cases copy this string while the table is initialized, so it has to stay defined above the
// table.
const std::string session_ok =
    R"({"user":{"id":"u-1","name":"x"},"token":"acc","refreshToken":"ref-0123456789abcdef"})";

// One row: the call to make, the reply the server gives it, and what must come back. A row sets
// either `error` or leaves it empty; with an error, `results` stays empty, because make_call
// returns no texts beside an error.
struct ReplyCase {
  // Becomes part of the test's name, so googletest needs it to be unique in the table and made of
  // letters, digits and underscores.
  const char* name;
  Call call;
  Reply reply;
  std::optional<NetError> error;     // none: the request succeeds
  std::vector<std::string> results;  // what it gives then
};

// The body holds a valid ticket, so a client that took a 3xx for success would return it and fail
// the row. Location names the ticket path on the same server, so a followed redirect would arrive
// there as a second request.
Reply redirect(int status) {
  Reply reply = Reply::json(status, R"({"ticket":"0123456789abcdef"})");
  reply.headers.emplace_back("Location", "/api/sso/ticket");
  return reply;
}

// Puts the three bytes of a UTF-8 byte order mark before an otherwise good body, so that the mark
// alone decides the row.
Reply with_bom(std::string body) { return Reply::json(200, "\xEF\xBB\xBF" + body); }

// A good mint reply of exactly `size` bytes: the ticket after white space.
Reply padded_mint_reply(std::size_t size) {
  // This text is 29 bytes long, so a size of 1048576 gives 1048547 blanks and then the ticket. The
  // JSON stands at the very end, so a body cut short cannot parse. `size` must be at least 29:
  // below that the unsigned subtraction wraps round and the string constructor throws.
  const std::string ticket = R"({"ticket":"0123456789abcdef"})";
  return Reply::json(200, std::string(size - ticket.size(), ' ') + ticket);
}

const ReplyCase reply_cases[] = {
    // The ticket request.
    {"mint_16_byte_ticket",
     Call::Mint,
     Reply::json(200, R"({"ticket":"0123456789abcdef"})"),
     {},
     {"0123456789abcdef"}},
    {"mint_any_2xx",
     Call::Mint,
     Reply::json(201, R"({"ticket":"0123456789abcdef"})"),
     {},
     {"0123456789abcdef"}},
    {"mint_extra_members_and_white_space",
     Call::Mint,
     Reply::json(200, " \r\n\t{\"a\":[1,{}],\"ticket\":\"0123456789abcdef\",\"z\":null} \n"),
     {},
     {"0123456789abcdef"}},
    {"mint_escapes_decoded",
     Call::Mint,
     Reply::json(200, R"({"ticket":"\u0041BCDEFGHIJKLMNO\/"})"),
     {},
     {"ABCDEFGHIJKLMNO/"}},
    {"mint_utf8_counted_in_bytes",
     Call::Mint,
     Reply::json(200,
                 "{\"ticket\":\"\xC3\xA9"
                 "0123456789abcd\"}"),
     {},
     {"\xC3\xA9"
      "0123456789abcd"}},
    {"mint_15_byte_ticket", Call::Mint, Reply::json(200, R"({"ticket":"0123456789abcde"})"), bad_reply, {}},
    {"mint_ticket_a_number",
     Call::Mint,
     Reply::json(200, R"({"ticket":1234567890123456789})"),
     bad_reply,
     {}},
    {"mint_no_ticket", Call::Mint, Reply::json(200, R"({"Ticket":"0123456789abcdef"})"), bad_reply, {}},
    {"mint_ticket_nested_only",
     Call::Mint,
     Reply::json(200, R"({"data":{"ticket":"0123456789abcdef"}})"),
     bad_reply,
     {}},
    {"mint_array", Call::Mint, Reply::json(200, R"([{"ticket":"0123456789abcdef"}])"), bad_reply, {}},
    {"mint_empty_body", Call::Mint, Reply::json(200, ""), bad_reply, {}},
    {"mint_white_space_only", Call::Mint, Reply::json(200, " \n "), bad_reply, {}},
    {"mint_not_json", Call::Mint, Reply::text(200, "text/html", "<html></html>"), bad_reply, {}},
    {"mint_trailing_text", Call::Mint, Reply::json(200, R"({"ticket":"0123456789abcdef"} x)"), bad_reply, {}},
    {"mint_two_values", Call::Mint, Reply::json(200, R"({"ticket":"0123456789abcdef"}{})"), bad_reply, {}},
    {"mint_byte_order_mark", Call::Mint, with_bom(R"({"ticket":"0123456789abcdef"})"), bad_reply, {}},
    {"mint_401", Call::Mint, Reply::json(401, R"({"ticket":"0123456789abcdef"})"), refused, {}},
    {"mint_403", Call::Mint, Reply::json(403, ""), refused, {}},
    {"mint_404", Call::Mint, Reply::json(404, R"({"ticket":"0123456789abcdef"})"), unavailable, {}},
    {"mint_429", Call::Mint, Reply::json(429, ""), unavailable, {}},
    {"mint_500", Call::Mint, Reply::json(500, R"({"ticket":"0123456789abcdef"})"), unavailable, {}},
    {"mint_302_not_followed", Call::Mint, redirect(302), unavailable, {}},
    {"mint_307_not_followed", Call::Mint, redirect(307), unavailable, {}},
    {"mint_204_has_no_body", Call::Mint, Reply::json(204, ""), bad_reply, {}},
    // Bodies are read up to 1 MiB: one at the bound is read, one byte more is not.
    {"mint_body_of_one_mebibyte", Call::Mint, padded_mint_reply(1 << 20), {}, {"0123456789abcdef"}},
    {"mint_body_over_one_mebibyte", Call::Mint, padded_mint_reply((1 << 20) + 1), bad_reply, {}},

    // The ticket exchange.
    {"exchange_ok", Call::Exchange, Reply::json(200, session_ok), {}, {"u-1", "acc", "ref-0123456789abcdef"}},
    {"exchange_empty_token_accepted",
     Call::Exchange,
     Reply::json(200, R"({"user":{"id":"u-1"},"token":"","refreshToken":"r"})"),
     {},
     {"u-1", "", "r"}},
    {"exchange_user_a_string",
     Call::Exchange,
     Reply::json(200, R"({"user":"u-1","token":"a","refreshToken":"r"})"),
     bad_reply,
     {}},
    {"exchange_user_without_id",
     Call::Exchange,
     Reply::json(200, R"({"user":{"uid":"u-1"},"token":"a","refreshToken":"r"})"),
     bad_reply,
     {}},
    {"exchange_id_empty",
     Call::Exchange,
     Reply::json(200, R"({"user":{"id":""},"token":"a","refreshToken":"r"})"),
     bad_reply,
     {}},
    {"exchange_id_a_number",
     Call::Exchange,
     Reply::json(200, R"({"user":{"id":7},"token":"a","refreshToken":"r"})"),
     bad_reply,
     {}},
    {"exchange_no_token",
     Call::Exchange,
     Reply::json(200, R"({"user":{"id":"u"},"refreshToken":"r"})"),
     bad_reply,
     {}},
    {"exchange_no_refresh_token",
     Call::Exchange,
     Reply::json(200, R"({"user":{"id":"u"},"token":"a"})"),
     bad_reply,
     {}},
    {"exchange_refresh_token_null",
     Call::Exchange,
     Reply::json(200, R"({"user":{"id":"u"},"token":"a","refreshToken":null})"),
     bad_reply,
     {}},
    {"exchange_array", Call::Exchange, Reply::json(200, "[" + session_ok + "]"), bad_reply, {}},
    {"exchange_401", Call::Exchange, Reply::json(401, session_ok), refused, {}},
    {"exchange_503", Call::Exchange, Reply::json(503, session_ok), unavailable, {}},

    // The refresh.
    {"refresh_ok",
     Call::Refresh,
     Reply::json(200, R"({"token":"new-acc","refreshToken":"new-ref"})"),
     {},
     {"new-acc", "new-ref"}},
    {"refresh_empty_strings_accepted",
     Call::Refresh,
     Reply::json(200, R"({"token":"","refreshToken":""})"),
     {},
     {"", ""}},
    {"refresh_no_refresh_token", Call::Refresh, Reply::json(200, R"({"token":"a"})"), bad_reply, {}},
    {"refresh_token_null",
     Call::Refresh,
     Reply::json(200, R"({"token":null,"refreshToken":"r"})"),
     bad_reply,
     {}},
    {"refresh_array",
     Call::Refresh,
     Reply::json(200, R"([{"token":"a","refreshToken":"r"}])"),
     bad_reply,
     {}},
    {"refresh_403", Call::Refresh, Reply::json(403, ""), refused, {}},
    {"refresh_500", Call::Refresh, Reply::json(500, ""), unavailable, {}},

    // The logout: decided by the status alone, its body never read.
    {"logout_200", Call::Logout, Reply::json(200, "not json at all"), {}, {}},
    {"logout_204", Call::Logout, Reply::json(204, ""), {}, {}},
    {"logout_401", Call::Logout, Reply::json(401, ""), refused, {}},
    {"logout_500", Call::Logout, Reply::json(500, ""), unavailable, {}},
};

// googletest builds a new fixture object for each row, and with it a new server, so the request
// count starts at zero every time.
class RequestReplies : public SigninApiTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RequestReplies, GiveTheKindOrResultOfTheTable) {
  const ReplyCase& c = GetParam();
  // The reply is tied to the method and to the path from path_of, so a request sent elsewhere
  // would not get the row's answer.
  server.on("POST", std::string(path_of(c.call)), c.reply);
  HttpClient client = http_client();

  // The text serves as refresh token, access token or ticket, depending on the call. Its value
  // does not matter here, since the reply is fixed by the row.
  const Outcome outcome = make_call(client, c.call, "credential");

  EXPECT_EQ(outcome.error, c.error);
  EXPECT_EQ(outcome.results, c.results);
  // This is what catches a followed redirect: the 302 and 307 rows could still end in an error
  // after a second request.
  EXPECT_EQ(server.request_count(), 1u) << "no request is retried or redirected";
}

INSTANTIATE_TEST_SUITE_P(Table, RequestReplies, ::testing::ValuesIn(reply_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The wire form: method, path, exact body, and exactly the program's headers.
struct WireCase {
  const char* name;
  Call call;
  // Handed to make_call: the refresh token for Refresh and Logout, the access token for Mint, the
  // ticket for Exchange.
  std::string credential;
  // Compared byte for byte, so the order of members and the lack of white space count too:
  // "everywhere" must come before "refreshToken".
  std::string body;
  // With nullopt the request must carry no Authorization header at all; an empty one would not
  // match.
  std::optional<std::string> authorization;
};

// Only the mint carries its credential in a header; the other calls put it in the JSON body. There
// a quote, a backslash and a newline are escaped, while UTF-8 bytes and the slash go out
// unchanged. In the header nothing is altered: " a b" follows the blank after "Bearer", which
// gives two blanks in a row, and \xFF passes although it is not valid UTF-8.
const WireCase wire_cases[] = {
    {"refresh", Call::Refresh, "ref-1", R"({"refreshToken":"ref-1"})", std::nullopt},
    {"logout", Call::Logout, "ref-1", R"({"everywhere":true,"refreshToken":"ref-1"})", std::nullopt},
    {"mint", Call::Mint, "acc-1", R"({"panel":"sulo-desktop"})", "Bearer acc-1"},
    {"exchange", Call::Exchange, "tkt-1", R"({"ticket":"tkt-1"})", std::nullopt},
    {"exchange_escaped", Call::Exchange, "a\"b\\c\n\xC3\xA9/", "{\"ticket\":\"a\\\"b\\\\c\\n\xC3\xA9/\"}",
     std::nullopt},
    {"refresh_blanks_kept", Call::Refresh, " r ", R"({"refreshToken":" r "})", std::nullopt},
    // The server's parser trims blanks at the end of a header value, so only the leading ones show here.
    {"mint_blanks_kept", Call::Mint, " a b", R"({"panel":"sulo-desktop"})", "Bearer  a b"},
    {"mint_tab_and_high_bytes_sent_as_they_are", Call::Mint, "a\tb\xC3\xA9\xFF",
     R"({"panel":"sulo-desktop"})", "Bearer a\tb\xC3\xA9\xFF"},
};

class RequestWireForm : public SigninApiTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(RequestWireForm, SendsTheExactBodyAndHeaders) {
  const WireCase& c = GetParam();
  // Answers whatever path is asked for, so a wrong target shows up in the comparison below. The
  // empty object lacks the members that three of the calls need, so they fail, and the outcome is
  // left unused.
  server.otherwise([](const auto&) { return Reply::json(200, "{}"); });
  HttpClient client = http_client();

  make_call(client, c.call, c.credential);

  const auto requests = server.requests();
  // Must end the test on a mismatch, because front() on an empty list is undefined.
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests.front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, path_of(c.call)) << "no query is added";
  EXPECT_EQ(request.body, c.body);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("User-Agent"), "ZelviDesktop-Signin/0.1.0");
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_EQ(request.header("Authorization"), c.authorization);
  // Collects each header name as it was spelled on the wire. The lookup in `allowed` is
  // case-sensitive, so a known header in another spelling is reported as unexpected.
  std::set<std::string> names;
  for (const auto& [name, value] : request.headers) names.insert(name);
  // An upper limit, not a list of required headers: a missing Host or Content-Length would not
  // fail here, while the others are compared by value above.
  const std::set<std::string> allowed{"Host",         "Accept",         "User-Agent",
                                      "Content-Type", "Content-Length", "Authorization"};
  for (const auto& name : names) EXPECT_TRUE(allowed.contains(name)) << "unexpected header " << name;
  // The set has folded repeated names into one, so repeats have to be counted on the request
  // itself.
  for (const auto& name : names) EXPECT_EQ(request.header_count(name), 1u) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, RequestWireForm, ::testing::ValuesIn(wire_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An access token that cannot be a header value: nothing reaches the network.
class UnsendableAccessToken : public SigninApiTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnsendableAccessToken, SendsNothingAndIsUnavailable) {
  // A good reply stands ready, so a request that did go out would yield a ticket and fail the
  // test.
  server.on("POST", "/api/sso/ticket", Reply::json(200, R"({"ticket":"0123456789abcdef"})"));
  HttpClient client = http_client();

  const auto ticket = mint_ticket(client, GetParam());

  ASSERT_FALSE(ticket.has_value());
  EXPECT_EQ(ticket.error(), NetError::Unavailable);
  EXPECT_EQ(server.request_count(), 0u);
  // The client stays usable.
  EXPECT_TRUE(mint_ticket(client, "fine").has_value());
}

// Control characters at the start, in the middle and at the end, plus 0x7f; a tab is absent
// because wire_cases shows it being sent. The last token passes its length, 4, since construction
// from the bare literal would stop at the NUL and give "to". Without a name generator the tests
// are numbered 0 to 6, as these texts could not be test names.
INSTANTIATE_TEST_SUITE_P(Tokens, UnsendableAccessToken,
                         ::testing::Values(std::string("tok\nx"), std::string("tok\r\nX-Evil: 1"),
                                           std::string("tok\r"), std::string("\x01tok"),
                                           std::string("tok\x1f"), std::string("tok\x7f"),
                                           std::string("to\0k", 4)));

TEST_F(SigninApiTest, MintThenExchangeOnOneClient) {
  server.on("POST", "/api/sso/ticket", Reply::json(200, R"({"ticket":"0123456789abcdef"})"));
  // Accepts only the very ticket that the mint handed out. If it were changed on the way, the 400
  // would make the exchange fail.
  server.on("POST", "/api/sso/client-session", [](const zv::test::RecordedRequest& request) {
    return request.body == R"({"ticket":"0123456789abcdef"})" ? Reply::json(200, session_ok)
                                                              : Reply::json(400, "");
  });
  HttpClient client = http_client();

  const auto ticket = mint_ticket(client, "access");
  // Has to stop the test on failure, since `*ticket` is read next and holds no value after an
  // error.
  ASSERT_TRUE(ticket.has_value());
  const auto session = exchange_ticket(client, *ticket);
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->user_id, "u-1");
  EXPECT_EQ(session->refresh_token, "ref-0123456789abcdef");
}

TEST_F(SigninApiTest, ALogoutWhoseBodyNeverEndsReturnsAtItsHeadAndFreesTheClient) {
  Reply endless = Reply::json(200, std::string(4096, ' '));
  // Ten of the 4096 bytes are sent and the rest stay owed, so a logout that waited for the end of
  // its body could not succeed.
  endless.body_prefix = 10;
  endless.body_never_finishes = true;
  server.on("POST", "/api/auth/logout", endless);
  server.on("POST", "/api/sso/ticket", Reply::json(200, R"({"ticket":"0123456789abcdef"})"));
  HttpClient client = http_client();

  EXPECT_TRUE(logout(client, "ref").has_value());
  // Uses the same client on purpose: what the logout left unread must neither block this request
  // nor be taken for its reply.
  const auto ticket = mint_ticket(client, "access");
  ASSERT_TRUE(ticket.has_value()) << net_error_name(ticket.error());
}

TEST_F(SigninApiTest, ARefusalWithAnUnreadBodyLeavesTheClientUsable) {
  Reply refusal = Reply::json(401, std::string(100000, 'x'));
  // Only 1000 of the 100000 bytes arrive. The refusal must therefore come from the status, and the
  // refresh below must work on the same client in spite of the rest.
  refusal.body_prefix = 1000;
  refusal.body_never_finishes = true;
  server.on("POST", "/api/sso/ticket", refusal);
  server.on("POST", "/api/auth/refresh", Reply::json(200, R"({"token":"a","refreshToken":"r"})"));
  HttpClient client = http_client();

  const auto ticket = mint_ticket(client, "access");
  ASSERT_FALSE(ticket.has_value());
  // Refused and not BadReply: the unfinished body has no say once the status is 401.
  EXPECT_EQ(ticket.error(), NetError::Refused);
  EXPECT_TRUE(refresh_tokens(client, "r").has_value());
}

TEST_F(SigninApiTest, AConnectionLostDuringTheBodyIsABadReply) {
  Reply cut = Reply::json(200, R"({"ticket":"0123456789abcdef"})");
  // Five of the 29 bytes are sent, so the client has a 200 and the start of a body when the
  // connection goes.
  cut.body_prefix = 5;
  cut.body_never_finishes = true;
  server.on("POST", "/api/sso/ticket", cut);
  // Stopping the server closes the connection in the middle of the body.
  std::thread stopper([this] {
    // Stopping before the request has arrived would test a failed connection instead, so the stop
    // waits for it, at most 5 s.
    server.wait_for_requests(1, std::chrono::seconds(5));
    // Leaves time for the head and the first five bytes to reach the client; the expected BadReply
    // depends on a 2xx head having been read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.stop();
  });
  HttpClient client = http_client();

  // Blocks this thread until the call ends, which is why the server is stopped from another one.
  const auto ticket = mint_ticket(client, "access");
  // Joined before the assertions: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the whole process.
  stopper.join();

  ASSERT_FALSE(ticket.has_value());
  EXPECT_EQ(ticket.error(), NetError::BadReply);
}

}  // namespace
}  // namespace zv::signin
