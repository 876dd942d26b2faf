#include "src/main/setup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "shared-signin/src/signout_marker.h"
#include "src/main/page_script.h"
#include "src/main/panel_address.h"
#include "src/main/update_slot.h"
#include "tests/shell/fake_reg.h"
#include "tests/shell/headless_app.h"

namespace zv::shell {
namespace {

// The boot-language probe meets the recording `reg` stand-in, which knows no key unless a test stores one,
// so the boot language is empty by default. The shared sign-in is off unless a test switches it on, and
// its directory is the test's own.
class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zv-setup-XXXXXX";
    signin_dir_ = std::filesystem::path(::mkdtemp(pattern)) / "signin";
    ::setenv("ZELVI_SIGNIN_DIR", signin_dir_.c_str(), 1);
    ::setenv("ZELVI_SHARED_SIGNIN", "0", 1);
  }
  void TearDown() override {
    ::unsetenv("ZELVI_SHARED_SIGNIN");
    std::filesystem::remove_all(signin_dir_.parent_path());
  }
  testing::FakeReg reg_;
  std::filesystem::path signin_dir_;
};
using SetupDeathTest = Setup;

constexpr const char* kInstallerKey = "HKCU\\Software\\zelvi\\Zelvi-velto";

TEST_F(Setup, OpensTheOneMainWindowMaximizedOnTheStartAddress) {
  const std::string start = "https://app.zelvi.example/app/other?x=1#y";
  std::optional<fw::headless::WindowRecord> main;
  std::size_t window_count = 0;
  bool slot_registered = false;
  testing::run_with(
      [&](fw::AppHandle app) {
        return setup_shell({"Velto", start}, app);
      },
      [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
        main = backend.window("main");
        window_count = app.windows().size();
        slot_registered = app.state<UpdateSlot>() != nullptr;
      });
  ASSERT_TRUE(main);
  EXPECT_EQ(window_count, 1u);
  EXPECT_TRUE(slot_registered);
  EXPECT_EQ(main->address, start);
  EXPECT_EQ(main->title, "Velto");
  EXPECT_EQ(main->inner_size, (fw::Size{1280, 800}));
  EXPECT_EQ(main->min_inner_size, (fw::Size{480, 360}));
  EXPECT_TRUE(main->maximized);
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(main->fullscreen);
  EXPECT_TRUE(main->decorations);
  ASSERT_FALSE(main->page_scripts.empty());
  EXPECT_EQ(main->page_scripts.back(),
            "window.__ZV_PANEL_URL=\"https://app.zelvi.example/app/other?x=1#y\";\n"
            "window.__ZV_BOOT_LANG=\"\";\n" +
                bridge_script());
}

TEST_F(Setup, KeepsAnUpdateSlotThatIsAlreadyRegistered) {
  std::optional<std::uint64_t> total;
  testing::run_with(
      [&](fw::AppHandle app) {
        app.emplace<UpdateSlot>();
        app.state<UpdateSlot>()->download.total = 42;
        return setup_shell({"Velto", panel_address()}, app);
      },
      [&](fw::AppHandle app, fw::headless::HeadlessBackend&) {
        total = app.state<UpdateSlot>()->download.total;
      });
  EXPECT_EQ(total, 42u);
}

TEST_F(Setup, AFirstAddressThatIsNoWebAddressOpensTheEmbeddedPage) {
  std::optional<fw::headless::WindowRecord> main;
  testing::run_with(
      [&](fw::AppHandle app) {
        return setup_shell({"Velto", "HTTPS://APP.ZELVI.EXAMPLE/"}, app);
      },
      [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) { main = backend.window("main"); });
  ASSERT_TRUE(main);
  EXPECT_EQ(main->address, "zv-app://localhost/index.html");
}

TEST_F(Setup, TheMainWindowScriptCarriesTheLanguageTheInstallerRanIn) {
  reg_.store(kInstallerKey, "REG_SZ", "1065");
  std::optional<fw::headless::WindowRecord> main;
  testing::run_with(
      [&](fw::AppHandle app) {
        return setup_shell({"Velto", panel_address()}, app);
      },
      [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) { main = backend.window("main"); });
  ASSERT_TRUE(main);
  ASSERT_FALSE(main->page_scripts.empty());
  EXPECT_EQ(main->page_scripts.back(), "window.__ZV_PANEL_URL=\"" + panel_address() +
                                           "\";\n"
                                           "window.__ZV_BOOT_LANG=\"fa\";\n" +
                                           bridge_script());
  EXPECT_EQ(reg_.calls(),
            std::vector<std::string>{"query|HKCU\\Software\\zelvi\\Zelvi-velto|/v|Installer Language|"});
}

// With the shared sign-in off, the start is logged as such, nothing of the sign-in directory is touched,
// and the main window gets no sign-out watchers: a newer sign-out stamp and a gained focus do nothing.
// Switched on (here without any Secret Service, so the session cannot resume), the focus hook acts on a
// newer stamp at once and sends the window back to the start address.
TEST_F(Setup, TheSignoutWatchersExistOnlyWhileTheSharedSigninIsOn) {
  const std::string start = "https://app.zelvi.example/app/other?x=1";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zv-no-bus", 1);
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    ::setenv("ZELVI_SHARED_SIGNIN", on ? "1" : "0", 1);
    std::filesystem::remove_all(signin_dir_);
    std::optional<fw::headless::WindowRecord> main;
    bool dir_after_start = true;
    ::testing::internal::CaptureStderr();
    testing::run_with(
        [&](fw::AppHandle app) {
          return setup_shell({"Velto", start}, app);
        },
        [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
          dir_after_start = std::filesystem::exists(signin_dir_);
          std::filesystem::create_directories(signin_dir_);
          ASSERT_TRUE(signin::write_signed_out_at(signin_dir_, 1700000000000));
          ASSERT_TRUE(backend.set_focus_by_user("main", false));
          ASSERT_TRUE(backend.set_focus_by_user("main", true));
          main = backend.window("main");
        });
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->address, start);
    if (on) {
      EXPECT_EQ(
          log,
          "[zelvi-signin] start: own sign-in (no-vault)\n"
          "[zelvi-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n");
      EXPECT_EQ(main->data_clears, 1u);
      EXPECT_EQ(main->navigations, std::vector<std::string>{start});
    } else {
      EXPECT_EQ(log, "[zelvi-signin] start: off\n");
      EXPECT_FALSE(dir_after_start);
      EXPECT_EQ(main->data_clears, 0u);
      EXPECT_TRUE(main->navigations.empty());
    }
  }
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The main window's address is settled before the registry is asked: a first address that cannot open
// ends the process without running `reg`.
TEST_F(SetupDeathTest, AWebFirstAddressThatDoesNotParseIsFatalBeforeTheRegistryIsRead) {
  reg_.store(kInstallerKey, "REG_SZ", "1065");
  EXPECT_DEATH(testing::run_with(
                   [](fw::AppHandle app) {
                     return setup_shell({"Velto", "http://"}, app);
                   },
                   [](fw::AppHandle, fw::headless::HeadlessBackend&) {}),
               "invalid start address");
  EXPECT_EQ(reg_.calls(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zv::shell
