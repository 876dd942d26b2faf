// The sign-in commands and the sign-out watchers, run as the real program in a real window: the panel
// page calls the commands as the test tells it, against the mock platform's sign-in API on loopback HTTPS
// and a real gnome-keyring-daemon of the test's own (this executable runs under
// tests/signin/with-keyring.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "shared-signin/src/shared_record.h"
#include "shared-signin/src/vault.h"
#include "tests/e2e/mock_signin_api.h"
#include "tests/e2e/shell_run.h"
#include "tests/e2e/signin_secrets.h"

namespace zv::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr const char* kPanel = "https://app.zelvi.localhost/app/velto?standalone=1&sv=1.0.0.8";
constexpr const char* kPageAccess = "at.SECRET-PageOwnSignIn-4f1e";
constexpr const char* kPageTicket = "tk.SECRET-PageOwnTicket-9c2d";
constexpr const char* kMintUser = "user_SECRET-minted-1";
constexpr const char* kShareUser = "user_SECRET-shared-2";

// Every load: the cookie and the stored values the page found, then its own; then it asks the test for
// commands to call (or an address to go to) and reports each answer.
constexpr const char* kDrivenPage = R"js(
const before = document.cookie;
const local = localStorage.getItem('zv_local'), session = sessionStorage.getItem('zv_session');
document.cookie = 'zv_session=present; max-age=3600; path=/; secure; samesite=lax';
localStorage.setItem('zv_local', 'present');
sessionStorage.setItem('zv_session', 'present');
report({kind: 'load', href: location.href, cookie: before, local: local, session: session});
(async () => {
  for (;;) {
    let step = {};
    try { step = await (await fetch('/step', {method: 'POST', body: location.href})).json(); } catch (e) {}
    if (step.go) { location.href = step.go; return; }
    if (!step.cmd) { await new Promise(r => setTimeout(r, 50)); continue; }
    let out;
    try { out = {ok: true, v: await window.__ZV_FW__.core.invoke(step.cmd, step.args || {})}; }
    catch (e) { out = {ok: false, v: e}; }
    report({kind: 'answer', id: step.id, v: out.v, ok: out.ok});
  }
})();
)js";

// The steps the pages take, one per poll; a step meant for one page names a part of its address.
class Steps {
 public:
  explicit Steps(test::HttpsServer& server) {
    server.on("POST", "/step", [this](const test::RecordedRequest& request) {
      std::lock_guard lock(mutex_);
      const auto mine = std::ranges::find_if(queue_, [&](const json& step) {
        return request.body.find(step.value("for", "")) != std::string::npos;
      });
      if (mine == queue_.end()) return test::Reply::json(200, "{}");
      json step = std::move(*mine);
      queue_.erase(mine);
      return test::Reply::json(200, step.dump());
    });
  }
  int call(std::string cmd, json args = json::object(), std::string page = "") {
    std::lock_guard lock(mutex_);
    queue_.push_back(
        {{"id", ++id_}, {"cmd", std::move(cmd)}, {"args", std::move(args)}, {"for", std::move(page)}});
    return id_;
  }
  void go(std::string address) {
    std::lock_guard lock(mutex_);
    queue_.push_back({{"go", std::move(address)}});
  }

 private:
  std::mutex mutex_;
  std::deque<json> queue_;
  int id_ = 0;
};

// Reports of one kind, as they arrived.
std::vector<json> of_kind(const std::vector<json>& reports, const std::string& kind) {
  std::vector<json> out;
  for (const auto& r : reports)
    if (r.value("kind", "") == kind) out.push_back(r);
  return out;
}

class SigninPage {
 public:
  explicit SigninPage(std::vector<std::string> env = {}) : env_(std::move(env)) {
    run_.serve_report_page(kDrivenPage);
    run_.server().on("GET", "/app/other", test::Reply::text(200, "text/html", report_page(kDrivenPage)));
    api_.accept_access_token(kPageAccess, kMintUser);
    api_.accept_ticket(kPageTicket, kShareUser);
  }
  ShellRun& run() { return run_; }
  MockSigninApi& api() { return api_; }
  Steps& steps() { return steps_; }

  bool start(const std::string& address) { return run_.start({address}, env_); }

  // The answer of one command call, {ok, v}, or null when none came; `page` picks the page that calls.
  json answer(std::string cmd, json args = json::object(), std::string page = "") {
    const int id = steps_.call(std::move(cmd), std::move(args), std::move(page));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& r : of_kind(run_.reports(0, 0ms), "answer"))
        if (r["id"] == id) return {{"ok", r["ok"]}, {"v", r["v"]}};
      std::this_thread::sleep_for(50ms);
    }
    return nullptr;
  }
  // Waits for the `n`-th load of a page (counted from 1) and gives it.
  json load(std::size_t n, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto loads = of_kind(run_.reports(0, 0ms), "load");
      if (loads.size() >= n) return loads[n - 1];
      if (std::chrono::steady_clock::now() >= deadline) return nullptr;
      std::this_thread::sleep_for(50ms);
    }
  }
  std::size_t loads() { return of_kind(run_.reports(0, 0ms), "load").size(); }

 private:
  std::vector<std::string> env_;
  ShellRun run_;
  MockSigninApi api_{run_.server(), report_page()};
  Steps steps_{run_.server()};
};

json ok(json v) { return {{"ok", true}, {"v", std::move(v)}}; }
json refused(const std::string& text) { return {{"ok", false}, {"v", text}}; }

class SigninCommandsE2e : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(signin::vault_delete(signin::vault_ids())); }
  static std::optional<signin::SharedRecord> stored_record() {
    auto loaded = signin::vault_load(signin::vault_ids());
    if (!loaded) return std::nullopt;
    return *loaded;
  }
};

TEST_F(SigninCommandsE2e, ThePanelPageDrivesTheSharedSignin) {
  SigninPage page;
  ASSERT_FALSE(page.run().x().display().empty()) << "no X display";
  const std::string start = page.run().app_url("/app/velto?standalone=1&from=e2e");
  ASSERT_TRUE(page.start(start));
  ASSERT_EQ(page.load(1)["href"], start) << page.run().log();

  EXPECT_EQ(page.answer("zelvi_signin_state"), ok({{"signed_in", false}}));
  EXPECT_EQ(page.answer("zelvi_signin_mint", {{"access", kPageAccess}}), ok(true));
  auto record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id(), kMintUser);
  EXPECT_EQ(record->refresh_token(), page.api().issued_refresh_tokens().back());
  EXPECT_EQ(page.answer("zelvi_signin_state"), ok({{"signed_in", true}}));
  EXPECT_EQ(page.answer("zelvi_signin_mint", {{"access", "  "}}), refused("bad-token"));
  EXPECT_EQ(page.answer("zelvi_signin_mint", {{"access", "at.SECRET-NeverIssuedByTheApi"}}),
            refused("refused"));
  EXPECT_EQ(page.answer("zelvi_signin_share", {{"ticket", kPageTicket}}), ok(true));
  record = stored_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->user_id(), kShareUser);
  EXPECT_EQ(page.answer("zelvi_signin_share", {{"ticket", kPageTicket}}), refused("refused"));  // spent
  EXPECT_EQ(page.answer("zelvi_signin_share", {}),
            refused(
                "invalid args `ticket` for command `zelvi_signin_share`: command zelvi_signin_share missing "
                "required key ticket"));

  // Forget here: the record goes, this window's cookies go at once and it shows the panel address; the
  // watchers, which would send it to the start address, stay quiet for two of their periods.
  page.steps().call("zelvi_signin_forget_here");
  const json panel_load = page.load(2);
  ASSERT_FALSE(panel_load.is_null()) << page.run().log();
  EXPECT_EQ(panel_load["href"], kPanel);
  EXPECT_EQ(panel_load["cookie"], "");
  EXPECT_EQ(panel_load["local"], nullptr);
  EXPECT_EQ(panel_load["session"], nullptr);
  EXPECT_FALSE(stored_record());
  std::this_thread::sleep_for(3100ms);
  EXPECT_EQ(page.loads(), 2u);

  // Forget: no gate, nothing here at once; the watcher then acts on the sign-out like one made elsewhere.
  EXPECT_EQ(page.answer("zelvi_signin_forget"), ok(false));
  const json watcher_load = page.load(3, 5s);
  ASSERT_FALSE(watcher_load.is_null()) << page.run().log();
  EXPECT_EQ(watcher_load["href"], start);
  EXPECT_EQ(watcher_load["cookie"], "");
  EXPECT_EQ(watcher_load["local"], nullptr);

  const std::string log = page.run().log();
  EXPECT_NE(log.find("[zelvi-signin] mint: shared record written\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[zelvi-signin] adopt: shared record written\n"), std::string::npos) << log;
  EXPECT_NE(
      log.find(
          "[zelvi-signin] forget: record removed\n[zelvi-signin] forget: this app clears its cookies now\n"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find(
                "[zelvi-signin] forget: no record\n[zelvi-signin] signed out elsewhere: clearing this app's "
                "cookies and showing the sign-in wall\n"),
            std::string::npos)
      << log;
  auto secrets = page.api().secrets();
  expect_no_secret_in({log}, secrets, "the log");
  expect_no_secret_in(process_list(), secrets, "the process list");
}

// A page on another host of the platform, which the access table admits, is refused "no" by the gated
// commands, with the shared sign-in on or off: the gate comes before the switch.
TEST_F(SigninCommandsE2e, AForeignPageIsRefusedBeforeTheSwitch) {
  for (const char* value : {"1", "0"}) {
    SCOPED_TRACE(std::string("ZELVI_SHARED_SIGNIN=") + value);
    SigninPage page({std::string("ZELVI_SHARED_SIGNIN=") + value});
    ASSERT_FALSE(page.run().x().display().empty()) << "no X display";
    ASSERT_TRUE(page.start(page.run().app_url("/app/velto")));
    ASSERT_FALSE(page.load(1).is_null()) << page.run().log();
    page.steps().go("https://play.zelvi.localhost/app/other");
    ASSERT_EQ(page.load(2)["href"], "https://play.zelvi.localhost/app/other") << page.run().log();
    page.steps().go(page.run().app_url("/app/other"));
    // Nothing cleared these: what a page keeps survives its own navigations.
    EXPECT_EQ(page.load(3)["cookie"], "zv_session=present");
    EXPECT_EQ(page.load(3)["local"], "present");
    page.steps().go("https://play.zelvi.localhost/app/other");
    ASSERT_EQ(page.load(4)["href"], "https://play.zelvi.localhost/app/other") << page.run().log();
    EXPECT_EQ(page.answer("zelvi_signin_state"), refused("no"));
    EXPECT_EQ(page.answer("zelvi_signin_mint", {{"access", kPageAccess}}), refused("no"));
    EXPECT_EQ(page.answer("zelvi_signin_share", {{"ticket", kPageTicket}}), refused("no"));
    EXPECT_EQ(page.answer("zelvi_signin_forget_here"), refused("no"));
    EXPECT_EQ(page.loads(), 4u);
    EXPECT_FALSE(stored_record());
    EXPECT_TRUE(page.api().issued_refresh_tokens().empty());
  }
}

// The process's threads that bear its own name: the main thread and every thread it started unnamed
// (among them the run time's workers and the sign-out watcher); the toolkit and the web engine name theirs.
std::size_t unnamed_threads(pid_t pid) {
  const auto comm = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string name;
    std::getline(in, name);
    return name;
  };
  const std::string own = comm(std::filesystem::path("/proc") / std::to_string(pid) / "comm");
  std::size_t n = 0;
  std::error_code ignored;
  for (const auto& task :
       std::filesystem::directory_iterator(std::filesystem::path("/proc") / std::to_string(pid) / "task",
                                           ignored))
    n += comm(task.path() / "comm") == own;
  return n;
}

// A further window of the application, labelled "zelvi-battle-1", which the access table admits, on the
// panel host: the gated commands refuse it "no". With the main window closed the application runs on in
// that window, and its sign-out watcher ends at its next check.
TEST_F(SigninCommandsE2e, AWindowThatIsNotTheMainOneIsRefusedAndTheWatcherEndsWithTheMainWindow) {
  SigninPage page;
  ASSERT_FALSE(page.run().x().display().empty()) << "no X display";
  ASSERT_TRUE(page.start(page.run().app_url("/app/velto")));
  ASSERT_FALSE(page.load(1).is_null()) << page.run().log();
  const std::string further = page.run().app_url("/app/other?win=battle");
  EXPECT_EQ(page.answer("zelvi_open_window",
                        {{"url", further}, {"label", "zelvi-battle-1"}, {"title", "Battle"}}),
            ok(nullptr));
  ASSERT_EQ(page.load(2)["href"], further) << page.run().log();
  EXPECT_EQ(page.answer("zelvi_signin_state", json::object(), "win=battle"), refused("no"));
  EXPECT_EQ(page.answer("zelvi_signin_mint", {{"access", kPageAccess}}, "win=battle"), refused("no"));
  EXPECT_EQ(page.answer("zelvi_signin_share", {{"ticket", kPageTicket}}, "win=battle"), refused("no"));
  EXPECT_EQ(page.answer("zelvi_signin_forget_here", json::object(), "win=battle"), refused("no"));
  EXPECT_FALSE(stored_record());

  const auto main_window = page.run().x().wait_for_window("Velto", 20s);
  ASSERT_TRUE(main_window);
  const std::size_t before = unnamed_threads(page.run().pid());
  page.run().x().run({"wmctrl", "-i", "-c", *main_window});
  std::this_thread::sleep_for(1500ms + 1500ms);
  EXPECT_TRUE(page.run().running());
  EXPECT_EQ(unnamed_threads(page.run().pid()), before - 1);
}

// A sign-out everywhere made by a second process: the running application's cookies go and its main
// window returns to the start address at the watcher's next check; once more, and giving the window the
// focus acts on it. Closing the main window ends the application.
TEST_F(SigninCommandsE2e, ASignoutElsewhereClearsTheSessionAndReturnsToTheStartAddress) {
  SigninPage page;
  ASSERT_FALSE(page.run().x().display().empty()) << "no X display";
  const std::string start = page.run().app_url("/app/other?from=e2e");
  ASSERT_TRUE(page.start(start));
  ASSERT_EQ(page.load(1)["href"], start) << page.run().log();
  const auto window = page.run().x().wait_for_window("Velto", 20s);
  ASSERT_TRUE(window);
  // The page's cookie reaches the server with the page's next request.
  ASSERT_TRUE(page.answer("zelvi_signin_state").is_object());
  const auto cookie_sent = [&] {
    std::size_t n = 0;
    for (const auto& r : page.run().server().requests())
      n += r.header("Cookie").value_or("").find("zv_session=present") != std::string::npos;
    return n;
  };
  ASSERT_GT(cookie_sent(), 0u);

  EXPECT_EQ(page.run().run_to_end("signout-1", {"--zelvi-signout"}), 0);
  EXPECT_EQ(page.run().log_of("signout-1"), "shared sign-in: signed out (no record)\n");
  const json after_first = page.load(2, 1500ms + 3s);
  ASSERT_FALSE(after_first.is_null()) << page.run().log();
  EXPECT_EQ(after_first["href"], start);
  EXPECT_EQ(after_first["cookie"], "");
  EXPECT_EQ(after_first["local"], nullptr);
  EXPECT_EQ(after_first["session"], nullptr);

  // Focus elsewhere, sign out again, and bring the main window back to the front.
  page.run().x().run({"xdotool", "windowminimize", "--sync", *window});
  EXPECT_EQ(page.run().run_to_end("signout-2", {"--zelvi-signout"}), 0);
  page.run().x().run({"xdotool", "windowactivate", *window});
  const json after_focus = page.load(3, 1500ms + 3s);
  ASSERT_FALSE(after_focus.is_null()) << page.run().log();
  EXPECT_EQ(after_focus["href"], start);
  EXPECT_EQ(after_focus["cookie"], "");

  page.run().x().run({"wmctrl", "-i", "-c", *window});
  EXPECT_TRUE([&] {
    for (int i = 0; i < 200 && page.run().running(); ++i) std::this_thread::sleep_for(50ms);
    return !page.run().running();
  }()) << "the application did not end with its main window";
  expect_no_secret_in({page.run().log()}, page.api().secrets(), "the log");
}

// Started without standard output and standard error, the program writes its sign-in lines (the start
// line, the watcher's) into nothing: never into the X connection or a file that took the stream's number.
// The resumption and the watcher work as ever.
TEST_F(SigninCommandsE2e, WithoutStandardStreamsItsLinesGoNowhereAndTheWatcherStillActs) {
  SigninPage page;
  ASSERT_FALSE(page.run().x().display().empty()) << "no X display";
  const std::string start = page.run().app_url("/app/other?from=e2e");
  ASSERT_TRUE(page.run().start_without_output({start}));
  ASSERT_EQ(page.load(1)["href"], start);

  EXPECT_EQ(page.run().run_to_end("signout", {"--zelvi-signout"}), 0);
  const json after = page.load(2, 1500ms + 3s);
  ASSERT_FALSE(after.is_null()) << "the watcher did not act";
  EXPECT_EQ(after["href"], start);

  ASSERT_TRUE(page.run().running());
  for (const int stream : {1, 2}) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(
        "/proc/" + std::to_string(page.run().pid()) + "/fd/" + std::to_string(stream), error);
    EXPECT_EQ(target.string(), "/dev/null") << "standard stream " << stream;
  }
}

}  // namespace
}  // namespace zv::e2e
