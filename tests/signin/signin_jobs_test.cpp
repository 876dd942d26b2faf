// The mint, adopt and forget jobs and sign-out everywhere, against the loopback HTTPS server and a real
// Secret Service (a private gnome-keyring-daemon per test, started by with-keyring.sh).
#include "shared-signin/src/signin_jobs.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "shared-signin/src/clock.h"
#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signout_marker.h"
#include "shared-signin/src/vault.h"
#include "tests/signin/api_endpoint_for_tests.h"
#include "tests/signin/child_process.h"
#include "tests/signin/keyring_items.h"
#include "tests/signin/temp_dir.h"
#include "tests/support/https_server.h"

namespace zv::signin {
namespace {

using namespace std::chrono_literals;
using zv::test::HttpsServer;
using zv::test::Reply;

// Distinctive secrets, so that a log line carrying one of them would be found.
const std::string kAccess = "access-token-SECRET-a1b2c3";
const std::string kTicket = "ticket-SECRET-0123456789abcdef";
const std::string kUserId = "user-SECRET-42";
const std::string kRefresh = "refresh-SECRET-0123456789abcdef";
const std::string kSessionAccess = "session-access-SECRET-zz";
const std::string kOldUser = "old-user-SECRET-7";
const std::string kOldRefresh = "old-refresh-SECRET-0123456789";

// Pastes both texts in without escaping, so they must hold no quote or backslash. The reply also
// carries the session's access token, which lets the secret check notice a log line that repeats
// the reply.
std::string session_reply(const std::string& user, const std::string& refresh) {
  return R"({"user":{"id":")" + user + R"("},"token":")" + kSessionAccess + R"(","refreshToken":")" +
         refresh + R"("})";
}

// GoogleTest builds a new fixture object for every test, so each has its own server, directory and
// captured error text. The record itself lives in the keyring, outside the fixture.
class SigninJobs : public ::testing::Test {
 protected:
  // Installs a successful reply for each of the three requests the jobs make; a test then replaces
  // the one it wants to change. One test also calls this between its rows to put the replies back.
  void SetUp() override {
    testing::point_api_at(server_.url(), server_.ca_pem_path());
    server_.on("POST", "/api/sso/ticket", Reply::json(200, R"({"ticket":")" + kTicket + R"("})"));
    server_.on("POST", "/api/sso/client-session", Reply::json(200, session_reply(kUserId, kRefresh)));
    server_.on("POST", "/api/auth/logout", Reply::json(200, "{}"));
  }

  const std::filesystem::path& dir() const { return dir_.path(); }

  // Writes to the vault without going through a job, so it adds nothing to the server's request
  // count. The ASSERT ends only this helper and not the test that called it.
  void store_old_record() {
    const auto old = SharedRecord::create(kOldUser, kOldRefresh);
    ASSERT_TRUE(vault_store(vault_ids(), old->to_json()));
  }

  std::optional<SharedRecord> stored_record() {
    // The result has two layers: the outer one says whether the vault could be read, the inner one
    // whether it holds a record. A failed read is reported here, so it cannot pass for an empty
    // vault.
    auto loaded = vault_load(vault_ids());
    EXPECT_TRUE(loaded);
    return loaded ? *loaded : std::nullopt;
  }

  // Runs `job` with standard error captured; gives the job's result and the sign-in lines it wrote.
  template <typename Job>
  JobResult run_logged(Job job, std::vector<std::string>& lines) {
    ::testing::internal::CaptureStderr();
    // The job must run between the two capture calls. The callers check its result only after the
    // capture has ended, so a failed check cannot leave it open.
    JobResult result = job();
    const std::string captured = ::testing::internal::GetCapturedStderr();
    all_stderr_ += captured;
    lines.clear();
    std::size_t start = 0;
    while (start < captured.size()) {
      const auto end = captured.find('\n', start);
      // For a last line without a line feed end is npos; the count is then at least as large as
      // what is left, and substr stops at the end of the text.
      const std::string line = captured.substr(start, end - start);
      // Lines without the prefix are left out here, but all_stderr_ keeps them for the secret
      // check.
      if (line.starts_with("[zelvi-signin] ")) lines.push_back(line);
      // Must come before the step below: npos + 1 wraps to 0 and the scan would start again for
      // ever.
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return result;
  }

  // Sees only output that run_logged has captured, so a test calls it after its last run.
  void expect_no_secret_in_stderr() {
    for (const auto& secret : {kAccess, kTicket, kUserId, kRefresh, kSessionAccess, kOldUser, kOldRefresh}) {
      EXPECT_EQ(all_stderr_.find(secret), std::string::npos) << "standard error carries a secret";
    }
    // Catches a secret that was logged in part, as each of them contains this word.
    EXPECT_EQ(all_stderr_.find("SECRET"), std::string::npos);
  }

  // Inside zv::signin a bare testing means zv::signin::testing, the helpers of these tests;
  // GoogleTest's own has to be written ::testing.
  testing::TempDir dir_;
  HttpsServer server_;
  std::string all_stderr_;
};

// Minting takes two requests: the access token is exchanged for a ticket, and the ticket for a
// session whose user id and refresh token become the record.
TEST_F(SigninJobs, MintStoresTheSessionsRecordAndLogsAfterReleasingTheLock) {
  std::vector<std::string> lines;
  const auto result = run_logged([&] { return mint_shared_record_job(dir(), " " + kAccess); }, lines);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(*result);
  // Comparing the whole list also shows that the job wrote no second line.
  EXPECT_EQ(lines, std::vector<std::string>{"[zelvi-signin] mint: shared record written"});
  EXPECT_FALSE(std::filesystem::exists(dir() / "device.lock"));

  const auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id(), kUserId);
  EXPECT_EQ(record->refresh_token(), kRefresh);

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/api/sso/ticket");
  // Sent untrimmed: only the emptiness test trims.
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer  " + kAccess);
  EXPECT_EQ(requests[0].body, R"({"panel":"sulo-desktop"})");
  EXPECT_EQ(requests[1].path, "/api/sso/client-session");
  EXPECT_EQ(requests[1].body, R"({"ticket":")" + kTicket + R"("})");
  expect_no_secret_in_stderr();
}

// Adopting begins with a ticket that already exists, so the first of the two mint requests is left
// out.
TEST_F(SigninJobs, AdoptStoresTheSessionsRecord) {
  std::vector<std::string> lines;
  const auto result = run_logged([&] { return adopt_shared_record_job(dir(), kTicket); }, lines);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(lines, std::vector<std::string>{"[zelvi-signin] adopt: shared record written"});
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/sso/client-session");
  EXPECT_EQ(requests[0].body, R"({"ticket":")" + kTicket + R"("})");
  ASSERT_TRUE(stored_record());
  EXPECT_EQ(stored_record()->user_id(), kUserId);
  expect_no_secret_in_stderr();
}

TEST_F(SigninJobs, FailuresKeepTheEarlierRecord) {
  struct Case {
    const char* name;
    const char* path;  // the request whose reply is changed
    Reply reply;
    // Picks the job that runs. Adopt rows change the session reply, since adopting sends no ticket
    // request.
    bool adopt;
    std::string code;
  };
  // 401 and 403 give refused, 404 and 503 unavailable, and a 200 whose body cannot be used
  // bad-reply. A well-formed session that breaks the record's text rules gives no-vault instead:
  // the token "short" has 5 characters where 16 are needed.
  const std::vector<Case> cases = {
      {"ticket 401", "/api/sso/ticket", Reply::json(401, "{}"), false, "refused"},
      {"ticket 403", "/api/sso/ticket", Reply::json(403, "{}"), false, "refused"},
      {"ticket 503", "/api/sso/ticket", Reply::json(503, "{}"), false, "unavailable"},
      {"ticket 404", "/api/sso/ticket", Reply::json(404, "{}"), false, "unavailable"},
      {"ticket not JSON", "/api/sso/ticket", Reply::text(200, "text/plain", "no json"), false, "bad-reply"},
      {"ticket too short", "/api/sso/ticket", Reply::json(200, R"({"ticket":"short"})"), false, "bad-reply"},
      {"session 401", "/api/sso/client-session", Reply::json(401, "{}"), false, "refused"},
      {"session without user", "/api/sso/client-session", Reply::json(200, R"({"token":"a"})"), false,
       "bad-reply"},
      {"session token breaks the record", "/api/sso/client-session",
       Reply::json(200, session_reply(kUserId, "short")), false, "no-vault"},
      {"session user id breaks the record", "/api/sso/client-session",
       Reply::json(200, session_reply("has blank", kRefresh)), false, "no-vault"},
      {"adopt 403", "/api/sso/client-session", Reply::json(403, "{}"), true, "refused"},
      {"adopt 503", "/api/sso/client-session", Reply::json(503, "{}"), true, "unavailable"},
      {"adopt bad JSON", "/api/sso/client-session", Reply::json(200, "{"), true, "bad-reply"},
  };
  // Stored once for all rows: each failing job has to leave it in place for the next one.
  store_old_record();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // fresh routes
    server_.on("POST", c.path, c.reply);
    std::vector<std::string> lines;
    const auto result = run_logged(
        [&] {
          return c.adopt ? adopt_shared_record_job(dir(), kTicket) : mint_shared_record_job(dir(), kAccess);
        },
        lines);
    ASSERT_FALSE(result);
    EXPECT_EQ(code_text(result.error()), c.code);
    EXPECT_EQ(lines, std::vector<std::string>{std::string("[zelvi-signin] ") +
                                              (c.adopt ? "adopt: " : "mint: ") + c.code});
    EXPECT_FALSE(std::filesystem::exists(dir() / "device.lock"));
    const auto record = stored_record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->user_id(), kOldUser);
  }
  expect_no_secret_in_stderr();
}

TEST_F(SigninJobs, UnreachableApiIsUnavailable) {
  // Replaces the address set by SetUp. A failed connection gets the same code as a 503 reply.
  testing::api_base_value() = "https://127.0.0.1:1";
  const auto result = mint_shared_record_job(dir(), kAccess);
  ASSERT_FALSE(result);
  EXPECT_EQ(code_text(result.error()), "unavailable");
}

TEST_F(SigninJobs, BlankTokenOrTicketFailsWithoutLockOrRequest) {
  // Another holder keeps the lock: a job that took it would answer "busy" after 3 s instead.
  auto held = acquire_device_lock(dir(), 0ms);
  ASSERT_TRUE(held);
  // The last one is U+00A0 and U+3000 in UTF-8: the emptiness test trims Unicode white space and
  // not just ASCII.
  const std::string blanks[] = {"", "   ", "\t\n", "\xC2\xA0\xE3\x80\x80"};
  for (const auto& blank : blanks) {
    std::vector<std::string> lines;
    auto result = run_logged([&] { return mint_shared_record_job(dir(), blank); }, lines);
    ASSERT_FALSE(result);
    EXPECT_EQ(code_text(result.error()), "bad-token");
    EXPECT_EQ(lines, std::vector<std::string>{"[zelvi-signin] mint: bad-token"});
    result = run_logged([&] { return adopt_shared_record_job(dir(), blank); }, lines);
    ASSERT_FALSE(result);
    EXPECT_EQ(code_text(result.error()), "bad-ticket");
    EXPECT_EQ(lines, std::vector<std::string>{"[zelvi-signin] adopt: bad-ticket"});
  }
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(SigninJobs, LockHeldByAnotherProcessGivesBusyAfterThreeSeconds) {
  store_old_record();
  // Another process holds the lock: a program of its own, since this process already runs threads.
  int ready[2];
  // The pipe tells when the lock is taken. Its read end is marked to close on exec, so the helper
  // does not inherit it; the number of the write end is passed as text.
  ASSERT_EQ(::pipe(ready), 0);
  ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  const pid_t holder =
      testing::spawn_program({ZV_SIGNIN_HELPER, "hold-lock", dir().string(), std::to_string(ready[1])});
  // Has to stop the test when the start failed: kill with -1 would signal every process that this
  // one may signal.
  ASSERT_GT(holder, 0);
  ::close(ready[1]);  // a holder that ends without the lock gives end of file here
  char c;
  // Blocks until the helper holds the lock, since it writes its byte only after taking it.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);

  struct Run {
    const char* log;
    std::function<JobResult()> job;
  };
  const Run runs[] = {
      {"[zelvi-signin] mint: busy", [&] { return mint_shared_record_job(dir(), kAccess); }},
      {"[zelvi-signin] adopt: busy", [&] { return adopt_shared_record_job(dir(), kTicket); }},
      {"[zelvi-signin] forget: busy", [&] { return forget_shared_record_job(dir()); }},
  };
  // A job that cannot get the lock must change nothing, so a busy forget may not stamp the marker
  // either.
  const auto marker_before = read_signed_out_at(dir());
  for (const auto& run : runs) {
    std::vector<std::string> lines;
    const auto start = std::chrono::steady_clock::now();
    const auto result = run_logged(run.job, lines);
    // Each job waits the full three seconds by itself, so this test lasts at least nine. A steady
    // clock is not disturbed when the system time is changed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
    ASSERT_FALSE(result);
    EXPECT_EQ(code_text(result.error()), "busy");
    EXPECT_EQ(lines, std::vector<std::string>{run.log});
  }
  EXPECT_EQ(server_.request_count(), 0u);
  EXPECT_EQ(read_signed_out_at(dir()), marker_before);
  EXPECT_EQ(stored_record()->user_id(), kOldUser);
  ::kill(holder, SIGKILL);
  // Collects the killed helper, which would otherwise stay behind as a zombie.
  testing::wait_child(holder);
  ::close(ready[0]);
}

TEST_F(SigninJobs, ForgetWithARecordLogsOutRemovesAndStamps) {
  store_old_record();
  // No marker has been written yet, so the stamp is the clock's own value and must lie between
  // this reading and a later one.
  const auto before = now_ms();
  std::vector<std::string> lines;
  const auto result = run_logged([&] { return forget_shared_record_job(dir()); }, lines);
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(*result);
  EXPECT_EQ(lines, std::vector<std::string>{"[zelvi-signin] forget: record removed"});
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/auth/logout");
  // The request carries the refresh token of the stored record, so the record has to be read
  // before it is removed.
  EXPECT_EQ(requests[0].body, R"({"everywhere":true,"refreshToken":")" + kOldRefresh + R"("})");
  EXPECT_EQ(testing::stored_item_count(), 0);
  EXPECT_GE(read_signed_out_at(dir()), before);
  EXPECT_LE(read_signed_out_at(dir()), now_ms());
  EXPECT_FALSE(std::filesystem::exists(dir() / "device.lock"));
  expect_no_secret_in_stderr();
}

TEST_F(SigninJobs, ForgetWithoutARecordStillStamps) {
  // The job has to create these directories; write_signed_out_at alone fails when the directory is
  // missing.
  const auto nested = dir() / "not/yet/there";
  std::vector<std::string> lines;
  auto result = run_logged([&] { return forget_shared_record_job(nested); }, lines);
  ASSERT_TRUE(result);
  // False is still a success: the sign-out took effect, but there was no record to remove.
  EXPECT_FALSE(*result);
  EXPECT_EQ(lines, std::vector<std::string>{"[zelvi-signin] forget: no record"});
  EXPECT_GT(read_signed_out_at(nested), 0);

  // An entry that is not a valid record is deleted, without a request.
  ASSERT_TRUE(testing::plant_secret(testing::utf16le(R"({"v":2})")));
  result = run_logged([&] { return forget_shared_record_job(nested); }, lines);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_EQ(testing::stored_item_count(), 0);
  // Text that is not a valid record yields no refresh token, so there is nothing to log out with.
  EXPECT_EQ(server_.request_count(), 0u);
}

TEST_F(SigninJobs, ForgetIgnoresWhatTheApiAnswers) {
  const Reply replies[] = {Reply::json(401, "{}"), Reply::json(500, "{}"), Reply::json(302, "")};
  for (const auto& reply : replies) {
    // The sign-out of the round before removed the record, so each round needs a new one.
    store_old_record();
    server_.on("POST", "/api/auth/logout", reply);
    auto context = make_signin_context(dir());
    const auto result = sign_out_everywhere(context);
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(testing::stored_item_count(), 0);
  }
  // Unreachable API: the sign-out still takes effect.
  store_old_record();
  testing::api_base_value() = "https://127.0.0.1:1";
  auto context = make_signin_context(dir());
  const auto result = sign_out_everywhere(context);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_EQ(testing::stored_item_count(), 0);
}

TEST_F(SigninJobs, StampIsGreaterThanAMarkerInTheFuture) {
  // One hour ahead in milliseconds, so the clock stays behind the marker while the test runs and
  // the stamp has to be the marker plus 1.
  const auto future = now_ms() + 3'600'000;
  ASSERT_TRUE(write_signed_out_at(dir(), future));
  auto context = make_signin_context(dir());
  ASSERT_TRUE(sign_out_everywhere(context));
  EXPECT_EQ(read_signed_out_at(dir()), future + 1);

  // The stamp is the greater of the clock and the last marker plus 1: a marker of 5 gives 100, one
  // of 100 gives 101. At the top of the range it stays there, since adding 1 would overflow.
  EXPECT_EQ(next_signout_stamp(100, 5), 100);
  EXPECT_EQ(next_signout_stamp(100, 100), 101);
  EXPECT_EQ(next_signout_stamp(100, INT64_MAX), INT64_MAX);
}

}  // namespace
}  // namespace zv::signin

namespace zv::signin {
namespace {

TEST_F(SigninJobs, ThirtyTwoProcessesSignOutAtOnce) {
  store_old_record();

  // 32 processes released at once, each signing out everywhere; their exit codes: 1 a record was
  // removed, 0 none was there, 2 the sign-out failed. Each is a program of its own, since this process
  // already runs threads (its HTTPS server, GDBus).
  const auto sign_out_together = [&] {
    // Each helper reads the gate until end of file and only then signs out, so opening it after
    // the last start makes them compete for the lock together.
    testing::StartGate gate;
    std::vector<pid_t> children;
    for (int i = 0; i < 32; ++i) {
      children.push_back(testing::spawn_program({ZV_SIGNIN_HELPER, "sign-out", dir().string(), server_.url(),
                                                 server_.ca_pem_path(), std::to_string(gate.read_fd())}));
      EXPECT_GT(children.back(), 0);
    }
    gate.open();
    std::vector<int> codes;
    // Longer than the 100 s alarm each helper sets for itself, so a helper that hangs is ended by
    // its alarm before this wait is over.
    for (const pid_t child : children) codes.push_back(testing::wait_child(child, 110s));
    return codes;
  };

  const auto before = now_ms();
  int found = 0;
  // A helper allows 60 s for the lock, so losing the race should mean waiting and then finding no
  // record, not exit code 2.
  for (const int code : sign_out_together()) {
    EXPECT_TRUE(code == 0 || code == 1) << "child exit " << code;
    found += code == 1;
  }
  EXPECT_EQ(found, 1);  // the record was read and removed exactly once
  // Only the process that found the record had a refresh token to log out with.
  EXPECT_EQ(server_.request_count(), 1u);
  // 32 strictly increasing stamps, the first not before the start.
  EXPECT_GE(read_signed_out_at(dir()), before + 31);
  EXPECT_FALSE(std::filesystem::exists(dir() / "device.lock"));

  // With the marker ahead of the clock every stamp is the previous one plus 1, so the marker ends exactly
  // 32 above where it began only when each sign-out read the stamp of the one before it: no two wrote
  // the same stamp and the last written is the greatest.
  const auto ahead = now_ms() + 3'600'000;
  // One hour ahead, which leaves time for all 32 to finish before the clock reaches the marker.
  ASSERT_TRUE(write_signed_out_at(dir(), ahead));
  // All report 0, since the first round already removed the record.
  for (const int code : sign_out_together()) EXPECT_EQ(code, 0) << "child exit " << code;
  EXPECT_EQ(read_signed_out_at(dir()), ahead + 32);
  // Still 1 over both rounds: a sign-out that finds no record sends nothing.
  EXPECT_EQ(server_.request_count(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir() / "device.lock"));
  EXPECT_EQ(testing::stored_item_count(), 0);
}

}  // namespace
}  // namespace zv::signin
