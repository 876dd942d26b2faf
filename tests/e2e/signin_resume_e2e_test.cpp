// The start-up resumption of the shared session, run as the real program in a real window: against the
// mock platform's sign-in API on loopback HTTPS and a real gnome-keyring-daemon of the test's own (this
// executable runs under tests/signin/with-keyring.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/e2e/eventually.h"
#include "shared-signin/src/clock.h"
#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/shared_record.h"
#include "shared-signin/src/vault.h"
#include "tests/e2e/mock_signin_api.h"
#include "tests/e2e/shell_run.h"
#include "tests/e2e/signin_secrets.h"

namespace zv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "user_SECRET-4711";
constexpr const char* kStoredRefresh = "rt.SECRET-StoredBeforeStart/+=_~";
constexpr const char* kHandoffLine = "[zelvi-signin] start: shared session \u2192 ticket hand-off";

using zv::test::eventually;

// The start lines of a log, in order.
std::vector<std::string> start_lines(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("[zelvi-signin] start:")) out.push_back(line);
  return out;
}

std::optional<signin::SharedRecord> stored_record() {
  auto loaded = signin::vault_load(signin::vault_ids());
  if (!loaded) return std::nullopt;
  return *loaded;
}

std::string api_requests(const test::HttpsServer& server) {
  std::string out;
  for (const auto& r : server.requests())
    if (r.path.starts_with("/api/auth/") || r.path == "/api/sso/ticket") out += r.path + " ";
  return out;
}

class SigninResume : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(signin::vault_delete(signin::vault_ids())); }

  static signin::SharedRecord store_record() {
    auto record = signin::SharedRecord::create(kUser, kStoredRefresh);
    EXPECT_TRUE(record);
    EXPECT_TRUE(signin::vault_store(signin::vault_ids(), record->to_json()));
    return *record;
  }
};

// A stored record: the window's first page is the hand-off address with the fresh ticket and the return
// path of the start address; the record now holds the renewed refresh token; the page script still
// names the start address.
TEST_F(SigninResume, AStoredRecordOpensTheHandOffAndRotatesTheRecord) {
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  MockSigninApi api(run.server(), report_page());
  api.accept_refresh_token(kStoredRefresh, kUser);
  run.serve_report_page();
  store_record();
  const std::int64_t before = signin::now_ms();
  const std::string start = run.app_url("/app/velto?standalone=1&from=e2e#top");
  ASSERT_TRUE(run.start({start}));

  const auto reports = run.reports(1, 60s);
  ASSERT_EQ(reports.size(), 1u) << run.log();
  const auto issued = api.issued_refresh_tokens();
  ASSERT_EQ(issued.size(), 1u);
  // The one ticket the API issued, as the hand-off page's own address carries it.
  const auto requests = run.server().requests();
  const auto handoff =
      std::ranges::find_if(requests, [](const auto& r) { return r.path == "/api/sso/session"; });
  ASSERT_NE(handoff, requests.end());
  const std::string query_start = "/api/sso/session?ticket=";
  const std::string ticket =
      handoff->target.substr(query_start.size(), handoff->target.find("&next=") - query_start.size());
  EXPECT_TRUE(ticket.starts_with("tk.")) << ticket;
  EXPECT_EQ(reports[0]["href"], run.app_url("/api/sso/session?ticket=" + ticket +
                                            "&next=%2Fapp%2Fvelto%3Fstandalone%3D1%26from%3De2e%23top"));
  EXPECT_EQ(reports[0]["panel"], start);

  const auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id(), kUser);
  EXPECT_EQ(record->refresh_token(), issued.back());
  EXPECT_GE(record->updated_at(), before);
  EXPECT_LE(record->updated_at(), signin::now_ms());

  ASSERT_TRUE(run.x().wait_for_window("Velto", 20s)) << run.log();
  EXPECT_EQ(start_lines(run.log()), std::vector<std::string>{kHandoffLine});
  expect_no_secret_in({run.log()}, api.secrets(), "the log");
  expect_no_secret_in(process_list(), api.secrets(), "the process list");
}

// Every way the resumption can fail: its reason, and the vault as the failure leaves it.
TEST_F(SigninResume, EachFailureGivesItsReasonAndLeavesTheVaultAsItSays) {
  enum class Vault { Unchanged, Deleted, Renewed, Empty };
  struct Row {
    const char* name;
    bool record = true;
    MockSigninApi::Behaviour api{};
    std::vector<std::string> env{};
    bool hold_lock = false;
    bool api_down = false;
    const char* line;
    Vault vault;
    bool api_asked = true;
    const char* next_line = nullptr;  // the start after this one
  };
  const Row rows[] = {
      {.name = "switched off",
       .env = {"ZELVI_SHARED_SIGNIN=0"},
       .line = "start: off",
       .vault = Vault::Unchanged,
       .api_asked = false},
      {.name = "lock held",
       .hold_lock = true,
       .line = "start: own sign-in (busy)",
       .vault = Vault::Unchanged,
       .api_asked = false},
      {.name = "no record",
       .record = false,
       .line = "start: own sign-in (no-record)",
       .vault = Vault::Empty,
       .api_asked = false},
      {.name = "refresh refused",
       .api = {.refresh_status = 401},
       .line = "start: own sign-in (refused)",
       .vault = Vault::Deleted,
       .next_line = "start: own sign-in (no-record)"},
      {.name = "refresh 503",
       .api = {.refresh_status = 503},
       .line = "start: own sign-in (offline)",
       .vault = Vault::Unchanged},
      {.name = "short refresh token",
       .api = {.short_refresh_token = true},
       .line = "start: own sign-in (no-vault)",
       .vault = Vault::Unchanged},
      {.name = "ticket 503",
       .api = {.ticket_status = 503},
       .line = "start: own sign-in (offline)",
       .vault = Vault::Renewed},
      {.name = "ticket refused",
       .api = {.ticket_status = 401},
       .line = "start: own sign-in (refused)",
       .vault = Vault::Deleted},
      {.name = "API down",
       .api_down = true,
       .line = "start: own sign-in (offline)",
       .vault = Vault::Unchanged,
       .api_asked = false},
      {.name = "no Secret Service",
       .env = {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zv-no-bus"},
       .line = "start: own sign-in (no-vault)",
       .vault = Vault::Unchanged,
       .api_asked = false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(signin::vault_delete(signin::vault_ids()));
    ShellRun run;
    ASSERT_FALSE(run.x().display().empty()) << "no X display";
    MockSigninApi api(run.server(), report_page());
    api.accept_refresh_token(kStoredRefresh, kUser);
    api.set(row.api);
    run.serve_report_page();
    std::optional<signin::SharedRecord> before;
    if (row.record) before = store_record();
    std::optional<signin::DeviceLock> held;
    if (row.hold_lock) {
      auto lock = signin::acquire_device_lock(run.signin_dir(), 1s);
      ASSERT_TRUE(lock);
      held.emplace(std::move(*lock));
    }
    if (row.api_down) run.server().stop();
    const std::string line = std::string("[zelvi-signin] ") + row.line;

    ASSERT_TRUE(run.start({run.app_url("/app/velto")}, row.env));
    ASSERT_TRUE(eventually([&] { return !start_lines(run.log()).empty(); }, 30s)) << run.log();
    ASSERT_TRUE(run.x().wait_for_window("Velto", 20s)) << run.log();
    EXPECT_EQ(start_lines(run.log()), std::vector<std::string>{line}) << run.log();
    run.stop();
    held.reset();

    EXPECT_EQ(!api_requests(run.server()).empty(), row.api_asked) << api_requests(run.server());
    if (row.env == std::vector<std::string>{"ZELVI_SHARED_SIGNIN=0"}) {
      EXPECT_FALSE(fs::exists(run.signin_dir()));
    }
    const auto after = stored_record();
    switch (row.vault) {
      case Vault::Unchanged: EXPECT_EQ(after, before); break;
      case Vault::Empty:
      case Vault::Deleted: EXPECT_FALSE(after); break;
      case Vault::Renewed:
        ASSERT_TRUE(after);
        EXPECT_EQ(after->user_id(), kUser);
        ASSERT_FALSE(api.issued_refresh_tokens().empty());
        EXPECT_EQ(after->refresh_token(), api.issued_refresh_tokens().back());
        EXPECT_GE(after->updated_at(), before->updated_at());
        break;
    }
    if (row.next_line) {
      ASSERT_TRUE(run.start({run.app_url("/app/velto")}, row.env));
      ASSERT_TRUE(eventually([&] { return start_lines(run.log()).size() >= 2; }, 30s)) << run.log();
      EXPECT_EQ(start_lines(run.log()).back(), std::string("[zelvi-signin] ") + row.next_line);
      run.stop();
    }
    expect_no_secret_in({run.log()}, api.secrets(), "the log");
  }
}

// Eight starts at the same moment on one stored record, against an API that refuses a refresh token once
// it has been exchanged: the device lock lets one start at a time rotate the record, each later one
// renews what the one before stored, and a start that cannot get the lock in time gives up; none meets a
// spent token, so the record is never deleted and ends with the last token issued.
TEST_F(SigninResume, EightSimultaneousStartsRotateOneRecordInTurn) {
  constexpr int kInstances = 8;
  // Homes of their own for the instances' web data; removed after the run has stopped them.
  struct Homes {
    fs::path path;
    ~Homes() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } homes;
  char pattern[] = "/tmp/zv-e2e-homes-XXXXXX";
  homes.path = ::mkdtemp(pattern);
  ShellRun run;
  ASSERT_FALSE(run.x().display().empty()) << "no X display";
  MockSigninApi api(run.server(), report_page());
  api.accept_refresh_token(kStoredRefresh, kUser);
  // Each holder keeps the lock across two slow requests, so not every start gets it within 3 s.
  api.set({.refresh_tokens_are_one_time = true, .latency = 250ms});
  run.serve_report_page();
  store_record();

  std::vector<std::string> names;
  for (int i = 0; i < kInstances; ++i) {
    const std::string home = (homes.path / ("home-" + std::to_string(i))).string();
    fs::create_directories(home + "/.cache");
    names.push_back("instance-" + std::to_string(i));
    ASSERT_GT(run.start_instance(names.back(), {run.app_url("/app/velto")},
                                 {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                  "XDG_CACHE_HOME=" + home + "/.cache",
                                  "XDG_CONFIG_HOME=" + home + "/.config"}),
              0);
  }
  bool record_ever_missing = false;
  std::vector<std::string> processes;
  const bool all_started = eventually(
      [&] {
        if (!stored_record()) record_ever_missing = true;
        return std::ranges::all_of(names,
                                   [&](const auto& name) { return !start_lines(run.log_of(name)).empty(); });
      },
      60s);
  processes = process_list();
  std::vector<std::string> logs;
  for (const auto& name : names) logs.push_back(run.log_of(name));
  ASSERT_TRUE(all_started);

  std::size_t handoffs = 0;
  for (const auto& log : logs) {
    const auto lines = start_lines(log);
    ASSERT_EQ(lines.size(), 1u) << log;
    EXPECT_TRUE(lines[0] == kHandoffLine || lines[0] == "[zelvi-signin] start: own sign-in (busy)")
        << lines[0];
    handoffs += lines[0] == kHandoffLine;
  }
  EXPECT_GE(handoffs, 1u);
  RecordProperty("handoffs", static_cast<int>(handoffs));
  EXPECT_EQ(api.refused_count(), 0u);
  EXPECT_FALSE(record_ever_missing);
  const auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id(), kUser);
  ASSERT_EQ(api.issued_refresh_tokens().size(), handoffs);
  EXPECT_EQ(record->refresh_token(), api.issued_refresh_tokens().back());
  expect_no_secret_in(logs, api.secrets(), "an instance's log");
  expect_no_secret_in(processes, api.secrets(), "the process list");
}

}  // namespace
}  // namespace zv::e2e
