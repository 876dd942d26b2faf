// The sign-in commands through the real dispatcher and the real bridge on the headless backend, and the
// sign-out watchers on its windows; the vault is a gnome-keyring-daemon of the test's own.
#include "src/signin/signin_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/shared_record.h"
#include "shared-signin/src/sign_out_everywhere.h"
#include "shared-signin/src/signout_marker.h"
#include "shared-signin/src/vault.h"
#include "src/main/panel_address.h"
#include "src/signin/last_seen_signout.h"
#include "src/signin/signout_watcher.h"
#include "tests/shell/headless_app.h"

namespace zv::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

// Differs from panel_address() in its path and query, so a recorded navigation tells which of the
// two addresses a command or a watcher used.
constexpr const char* kStart = "https://app.zelvi.example/app/other?x=1";

// Folds both outcomes into one string, such as "resolved false" or "rejected no", so comparing one
// vector checks the kind, the value and the order of several answers.
std::string text(const fw::InvokeResult& answer) {
  return answer ? "resolved " + answer->dump() : "rejected " + answer.error();
}

// Windows of the given labels on the given pages, hidden, made by the test in place of setup.
fw::SetupHook windows_at(std::vector<std::pair<std::string, std::string>> windows) {
  // The list is captured by value because the hook runs later, inside run_with, and must not
  // depend on the caller's arguments.
  return [windows](fw::AppHandle app) -> std::expected<void, fw::Error> {
    for (const auto& [label, address] : windows) {
      fw::WindowOptions options;
      options.label = label;
      options.address = fw::WindowAddress::external(address);
      options.visible = false;
      ZV_TRY(app.create_window(std::move(options)));
    }
    return {};
  };
}

// Sends one command and waits for its answer, so consecutive calls run strictly one after the
// other. A test that needs commands in flight together uses backend.invoke itself.
std::string call(fw::headless::HeadlessBackend& backend, std::string_view label, std::string name,
                 json payload = json::object()) {
  auto pending = backend.invoke(label, std::move(name), std::move(payload));
  // A command that stays silent for 30 s turns up as "no answer" in the compared vector, which
  // shows which call it was.
  if (pending.wait_for(30s) != std::future_status::ready) return "no answer";
  return text(pending.get());
}

// Gives each test an unused sign-in directory, an empty vault, no switch variable and no handled
// sign-out. The environment, the vault and last_seen_signout all live outside the fixture object,
// so they have to be reset before each test.
class SigninCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zv-signin-cmd-XXXXXX";
    // Only the parent is created. The "signin" directory below it does not exist yet, so a test
    // can prove that a command wrote nothing by checking that dir_ is still absent.
    dir_ = fs::path(::mkdtemp(pattern)) / "signin";
    ::setenv("ZELVI_SIGNIN_DIR", dir_.c_str(), 1);
    ::unsetenv("ZELVI_SHARED_SIGNIN");
    ASSERT_TRUE(signin::vault_delete(signin::vault_ids()));
    // Only a greater stamp makes a check act, so a value left at 1700000000001 by one test would
    // hide the stamps 10 and 20 that another one writes.
    last_seen_signout = 0;
  }
  // Removes the directory made by mkdtemp, not just the "signin" part below it.
  void TearDown() override { fs::remove_all(dir_.parent_path()); }

  // Puts a valid record into the vault directly, without a command, so it works whatever the
  // switch says. A failed ASSERT leaves only this helper; the calling test runs on.
  static void store_record() {
    const auto record = signin::SharedRecord::create("user_1", "rt.AbcdefghijKLMNOP");
    ASSERT_TRUE(record);
    ASSERT_TRUE(signin::vault_store(signin::vault_ids(), record->to_json()));
  }

  fs::path dir_;
};

// The gate comes before the switch and before any work: a foreign page, or a window that is not the
// main one, is refused "no" whether the shared sign-in is on or off, and nothing is cleared or logged.
// Forget has no gate.
TEST_F(SigninCommands, TheGateRefusesOtherPagesAndWindowsBeforeTheSwitch) {
  const std::string panel = panel_address();
  for (const char* switch_value : {"1", "0"}) {
    ::setenv("ZELVI_SHARED_SIGNIN", switch_value, 1);
    // Each pair breaks one half of the gate: the main window on a foreign page, then another
    // window on the right page.
    for (const auto& [label, address] :
         std::vector<std::pair<std::string, std::string>>{{"main", "https://play.zelvi.example/app/velto"},
                                                          {"zelvi-battle-1", panel}}) {
      SCOPED_TRACE(label + " on " + address + ", switch " + switch_value);
      std::vector<std::string> answers;
      std::optional<fw::headless::WindowRecord> after;
      ::testing::internal::CaptureStderr();
      // The backend is reachable only inside this callback, so answers and the window's record are
      // copied out and checked after the run.
      testing::run_with(windows_at({{label, address}}), [&](fw::AppHandle,
                                                            fw::headless::HeadlessBackend& backend) {
        answers.push_back(call(backend, label, "zelvi_signin_state"));
        answers.push_back(call(backend, label, "zelvi_signin_mint", json{{"access", "tok"}}));
        answers.push_back(call(backend, label, "zelvi_signin_share", json{{"ticket", "tic"}}));
        answers.push_back(call(backend, label, "zelvi_signin_forget_here"));
        after = backend.window(label);
      });
      const std::string log = ::testing::internal::GetCapturedStderr();
      // The same four refusals are expected for both switch values. Were the switch looked at
      // first, "0" would give "resolved false" instead.
      EXPECT_EQ(answers, std::vector<std::string>(4, "rejected no"));
      ASSERT_TRUE(after);
      EXPECT_EQ(after->data_clears, 0u);
      EXPECT_TRUE(after->navigations.empty());
      EXPECT_EQ(log, "");
      // No directory means that neither a lock file nor a marker was written before the refusal.
      EXPECT_FALSE(fs::exists(dir_));

      std::string forget;
      ::testing::internal::CaptureStderr();
      // Forget gets a run of its own, so that its log line stays apart from the log of the four
      // gated commands, which must be empty.
      testing::run_with(windows_at({{label, address}}),
                        [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
                          forget = call(backend, label, "zelvi_signin_forget");
                        });
      // Switched on, forget gets as far as looking for a record and logs that there is none;
      // switched off, it stays silent. The answer is false both times, so only the log tells the
      // two apart.
      EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                switch_value == std::string("1") ? "[zelvi-signin] forget: no record\n" : "");
      EXPECT_EQ(forget, "resolved false");
      // The next case again expects dir_ to be absent, so anything forget left there has to go.
      fs::remove_all(dir_);
    }
  }
}

// Switched off, nothing is read or written, and forget-here still drops this window's web session.
TEST_F(SigninCommands, SwitchedOffTheyAnswerFalseAndForgetHereStillClearsTheWindow) {
  // With a record present, "signed_in":false can only come from the switch, and the load at the
  // end can show that forget left the record alone.
  store_record();
  ::setenv("ZELVI_SHARED_SIGNIN", "0", 1);
  std::vector<std::string> answers;
  std::optional<fw::headless::WindowRecord> after;
  ::testing::internal::CaptureStderr();
  testing::run_with(windows_at({{"main", kStart}}),
                    [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
                      answers.push_back(call(backend, "main", "zelvi_signin_state"));
                      answers.push_back(call(backend, "main", "zelvi_signin_mint", json{{"access", "tok"}}));
                      answers.push_back(call(backend, "main", "zelvi_signin_share", json{{"ticket", "tic"}}));
                      answers.push_back(call(backend, "main", "zelvi_signin_forget"));
                      answers.push_back(call(backend, "main", "zelvi_signin_forget_here"));
                      after = backend.window("main");
                    });
  // The single line belongs to forget-here; the other four commands log nothing when switched off.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[zelvi-signin] forget: this app clears its cookies now\n");
  EXPECT_EQ(answers, (std::vector<std::string>{"resolved {\"signed_in\":false}", "resolved false",
                                               "resolved false", "resolved false", "resolved false"}));
  ASSERT_TRUE(after);
  // One clear after five commands: only forget-here touches the window.
  EXPECT_EQ(after->data_clears, 1u);
  // The built-in panel address, not the start address the window came from.
  EXPECT_EQ(after->navigations, std::vector<std::string>{panel_address()});
  EXPECT_FALSE(fs::exists(dir_));
  // Reads the vault directly, since the state command answers false here whether or not the record
  // survived.
  const auto record = signin::vault_load(signin::vault_ids());
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->has_value());
}

// State reports a usable record, not just a stored secret: the version 2 text is in the vault and
// still gives false. The three answers also show that the vault is read again on each call, as the
// record changes while the application runs.
TEST_F(SigninCommands, StateTellsWhetherAValidRecordIsStoredAndArgumentsComeFirst) {
  std::vector<std::string> answers;
  ::testing::internal::CaptureStderr();
  testing::run_with(windows_at({{"main", kStart}}), [&](fw::AppHandle,
                                                        fw::headless::HeadlessBackend& backend) {
    answers.push_back(call(backend, "main", "zelvi_signin_state"));
    store_record();
    answers.push_back(call(backend, "main", "zelvi_signin_state"));
    ASSERT_TRUE(signin::vault_store(signin::vault_ids(),
                                    R"({"v":2,"user_id":"u","refresh_token":"rt.AbcdefghijKLMNOP"})"));
    answers.push_back(call(backend, "main", "zelvi_signin_state"));
    // The framework's argument answers come before the gate, even for a foreign page.
    answers.push_back(call(backend, "main", "zelvi_signin_mint"));
    // The key is present but holds a number, which gives the type error instead of the missing-key
    // one.
    answers.push_back(call(backend, "main", "zelvi_signin_share", json{{"ticket", 7}}));
    // Blank credentials never reach the lock or the network.
    answers.push_back(call(backend, "main", "zelvi_signin_mint", json{{"access", " \t "}}));
    answers.push_back(call(backend, "main", "zelvi_signin_share", json{{"ticket", "  "}}));
  });
  // Only the blank credentials are logged; the two argument errors never reach the jobs. The share
  // command logs under the name "adopt".
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[zelvi-signin] mint: bad-token\n[zelvi-signin] adopt: bad-ticket\n");
  EXPECT_EQ(
      answers,
      (std::vector<std::string>{
          "resolved {\"signed_in\":false}", "resolved {\"signed_in\":true}", "resolved {\"signed_in\":false}",
          "rejected invalid args `access` for command `zelvi_signin_mint`: command zelvi_signin_mint missing "
          "required key access",
          "rejected invalid args `ticket` for command `zelvi_signin_share`: invalid type: integer `7`, expected "
          "a string",
          "rejected bad-token", "rejected bad-ticket"}));
  // Taking the device lock would have left this file behind.
  EXPECT_FALSE(fs::exists(dir_ / "device.lock"));
}

// More sign-ins than the run time has workers, all waiting for a device lock that another holder keeps:
// a further task command still answers while every one of them waits.
TEST_F(SigninCommands, SigninsWaitingForTheLockHoldNoWorker) {
  // Has to stay in scope until the run is over, as the mints must find the lock taken the whole
  // time.
  auto held = signin::acquire_device_lock(dir_, 1s);
  ASSERT_TRUE(held);
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 2: 8
  // threads give 10 waiting mints, an unknown count gives 4.
  const std::size_t waiting = std::max<std::size_t>(2, std::thread::hardware_concurrency()) + 2;
  std::string refused;
  std::size_t answered_before = 0;
  std::vector<std::string> later;
  ::testing::internal::CaptureStderr();
  testing::run_with(windows_at({{"main", kStart}, {"zelvi-battle-1", kStart}}),
                    [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
                      std::vector<std::future<fw::InvokeResult>> mints;
                      // Started without waiting for any answer, so that all of them are pending
                      // together.
                      for (std::size_t i = 0; i < waiting; ++i)
                        mints.push_back(backend.invoke("main", "zelvi_signin_mint", json{{"access", "tok"}}));
                      // Answered by its task at the gate; it needs a free worker.
                      refused = call(backend, "zelvi-battle-1", "zelvi_signin_mint", json{{"access", "tok"}});
                      // Polls without blocking. A mint that had already finished would no longer
                      // be waiting, and the quick refusal above would prove nothing about free
                      // workers.
                      for (auto& mint : mints)
                        answered_before += mint.wait_for(0ms) == std::future_status::ready;
                      // Blocks until each mint gives up on the lock, which is what "rejected busy"
                      // reports.
                      for (auto& mint : mints) later.push_back(text(mint.get()));
                    });
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(refused, "rejected no");
  EXPECT_EQ(answered_before, 0u);
  EXPECT_EQ(later, std::vector<std::string>(waiting, "rejected busy"));
}

// The watchers act on a sign-out made by forget, like one made elsewhere, and stay quiet after
// forget-here, which drops the session itself.
TEST_F(SigninCommands, ForgetHereLeavesTheWatchersQuietAndForgetMakesThemAct) {
  // The record lets forget-here answer true for removing it; the later forget then finds none and
  // answers false.
  store_record();
  std::vector<std::string> answers;
  std::vector<bool> kept_watching;
  std::optional<fw::headless::WindowRecord> after_here, after_forget, after_again;
  ::testing::internal::CaptureStderr();
  testing::run_with(windows_at({{"main", kStart}}),
                    [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
                      const auto window = *app.get_window("main");
                      answers.push_back(call(backend, "main", "zelvi_signin_forget_here"));
                      // Forget-here has already dropped the session, so this check must find no
                      // newer stamp; otherwise the window would be cleared twice for one sign-out.
                      kept_watching.push_back(check_signed_out_elsewhere(window, kStart));
                      after_here = backend.window("main");
                      answers.push_back(call(backend, "main", "zelvi_signin_forget"));
                      // Forget found no record but still stamped the marker, and it does not clear
                      // the window itself. This check sees the newer stamp and does the clearing.
                      kept_watching.push_back(check_signed_out_elsewhere(window, kStart));
                      after_forget = backend.window("main");
                      // The stamp was handled by the check before, so nothing more happens.
                      kept_watching.push_back(check_signed_out_elsewhere(window, kStart));
                      after_again = backend.window("main");
                    });
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "[zelvi-signin] forget: record removed\n"
      "[zelvi-signin] forget: this app clears its cookies now\n"
      "[zelvi-signin] forget: no record\n"
      "[zelvi-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n");
  EXPECT_EQ(answers, (std::vector<std::string>{"resolved true", "resolved false"}));
  // True means keep watching, not that the check acted: it is returned by the quiet checks and the
  // acting one alike.
  EXPECT_EQ(kept_watching, (std::vector<bool>{true, true, true}));
  ASSERT_TRUE(after_here && after_forget && after_again);
  EXPECT_EQ(after_here->data_clears, 1u);
  EXPECT_EQ(after_here->navigations, std::vector<std::string>{panel_address()});
  EXPECT_EQ(after_forget->data_clears, 2u);
  // Forget-here goes to the built-in panel address, while the watcher goes to the target it was
  // given.
  EXPECT_EQ(after_forget->navigations, (std::vector<std::string>{panel_address(), kStart}));
  EXPECT_EQ(after_again->data_clears, 2u);
  // The stamp handled last is the one in the marker, which is why the third check stayed quiet.
  EXPECT_EQ(last_seen_signout.load(), signin::read_signed_out_at(dir_));
}

// One check against the marker, case by case: only a stamp greater than the last handled one acts, once.
TEST_F(SigninCommands, ACheckActsOnlyOnANewerStampAndOnlyOnce) {
  // One starting state and what two checks in a row should do with it. Acting and navigating are
  // separate fields because a target that is no web address still has the data cleared but opens
  // no page.
  struct Case {
    const char* name;
    std::int64_t last_seen;
    std::optional<std::int64_t> marker;  // none: no marker file
    const char* target;
    bool acts;
    bool navigates;
  };
  // A missing marker counts as stamp 0. That is not newer than 1700000000000, so a deleted marker
  // does nothing, but it is newer than -5, so there the check acts.
  const Case cases[] = {
      {"equal stamp", 1700000000000, 1700000000000, kStart, false, false},
      {"older stamp", 1700000000000, 1699999999999, kStart, false, false},
      {"newer stamp", 1700000000000, 1700000000001, kStart, true, true},
      {"marker deleted after a handled stamp", 1700000000000, std::nullopt, kStart, false, false},
      {"missing marker after a negative stamp", -5, std::nullopt, kStart, true, true},
      {"target that is no web address", 0, 42, "not an address", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the marker of the case before, which the cases without one depend on.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.marker) {
      ASSERT_TRUE(signin::write_signed_out_at(dir_, *c.marker));
    }
    last_seen_signout = c.last_seen;
    std::vector<bool> kept_watching;
    std::optional<fw::headless::WindowRecord> after;
    ::testing::internal::CaptureStderr();
    testing::run_with(windows_at({{"main", panel_address()}}),
                      [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
                        const auto window = *app.get_window("main");
                        kept_watching.push_back(check_signed_out_elsewhere(window, c.target));
                        // The same check again: a case that acts must still end with one clear,
                        // one navigation and one log line.
                        kept_watching.push_back(check_signed_out_elsewhere(window, c.target));
                        after = backend.window("main");
                      });
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(kept_watching, (std::vector<bool>{true, true}));
    EXPECT_EQ(log, c.acts
                       ? "[zelvi-signin] signed out elsewhere: clearing this app's cookies and showing the "
                         "sign-in wall\n"
                       : "");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->data_clears, c.acts ? 1u : 0u);
    EXPECT_EQ(after->navigations,
              c.navigates ? std::vector<std::string>{c.target} : std::vector<std::string>{});
    // Acting moves the value to the stamp just read, so the missing marker takes it from -5 to 0.
    // A check that does not act leaves it alone, and an older stamp never turns it back.
    EXPECT_EQ(last_seen_signout.load(), c.acts ? c.marker.value_or(0) : c.last_seen);
  }
}

// The focus hook acts at once when the main window gains the focus, and not when it loses it; the
// watcher thread acts within its period and ends once the window is gone, while the application runs on.
TEST_F(SigninCommands, TheFocusHookActsAtOnceAndTheWatcherEndsWithItsWindow) {
  fs::create_directories(dir_);
  std::uint32_t clears_on_loss = 0, clears_on_gain = 0, clears_by_watcher = 0;
  std::future_status watcher_after_close{};
  // The second window keeps the application running after the main one closes, so the watcher's
  // end is due to its window and not to the application's exit.
  testing::run_with(windows_at({{"main", kStart}, {"zelvi-battle-1", kStart}}),
                    [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
                      const auto window = *app.get_window("main");
                      ASSERT_TRUE(window.on_event([window](const fw::WindowEvent& event) {
                        focus_signout_hook(window, kStart, event);
                      }));
                      // Gained before any marker exists, so it clears nothing, and the loss that
                      // follows is a real change of focus.
                      ASSERT_TRUE(backend.set_focus_by_user("main", true));
                      ASSERT_TRUE(signin::write_signed_out_at(dir_, 10));
                      // Stamp 10 is already waiting to be handled here, so a hook that also acted
                      // on loss would show up as a clear.
                      ASSERT_TRUE(backend.set_focus_by_user("main", false));
                      clears_on_loss = backend.window("main")->data_clears;
                      ASSERT_TRUE(backend.set_focus_by_user("main", true));
                      clears_on_gain = backend.window("main")->data_clears;

                      std::promise<void> ended;
                      auto watcher_ended = ended.get_future();
                      // Started only after the hook's clears were counted, so the first clear
                      // cannot be the watcher's work.
                      std::thread([window, &ended] {
                        signout_watcher(window, kStart, 50ms);
                        ended.set_value();
                      }).detach();
                      // Greater than the 10 the hook has handled. The focus does not change from
                      // here on, so only the watcher can act on it.
                      ASSERT_TRUE(signin::write_signed_out_at(dir_, 20));
                      // Waits up to 200 times 20 ms, 4 s in all or some 80 watcher periods, and
                      // stops as soon as the second clear is seen.
                      for (int i = 0; i < 200 && backend.window("main")->data_clears < 2; ++i)
                        std::this_thread::sleep_for(20ms);
                      clears_by_watcher = backend.window("main")->data_clears;
                      ASSERT_TRUE(backend.close_by_user("main"));
                      // The watcher notices the closed window by itself; nothing else tells it to
                      // stop.
                      watcher_after_close = watcher_ended.wait_for(20s);
                    });
  EXPECT_EQ(clears_on_loss, 0u);
  EXPECT_EQ(clears_on_gain, 1u);
  // A running total: one clear by the focus hook for stamp 10 and one by the watcher for stamp 20.
  EXPECT_EQ(clears_by_watcher, 2u);
  EXPECT_EQ(watcher_after_close, std::future_status::ready);
}

}  // namespace
}  // namespace zv::shell
