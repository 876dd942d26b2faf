#include "src/main/setup.h"

#include <gtest/gtest.h>

#include "src/main/page_script.h"
#include "src/main/panel_address.h"
#include "src/main/update_slot.h"
#include "tests/shell/fake_reg.h"
#include "tests/shell/headless_app.h"

namespace zv::shell {
namespace {

// The boot-language probe meets the recording `reg` stand-in, which knows no key unless a test stores one,
// so the boot language is empty by default.
class Setup : public ::testing::Test {
 protected:
  testing::FakeReg reg_;
};
using SetupDeathTest = Setup;

constexpr const char* kInstallerKey = "HKCU\\Software\\zelvi\\Zelvi-velto";

TEST_F(Setup, OpensTheOneMainWindowMaximizedOnTheStartAddress) {
  const std::string start = "https://app.zelvi.example/app/other?x=1#y";
  std::optional<fw::headless::WindowRecord> main;
  std::size_t window_count = 0;
  bool slot_registered = false;
  testing::run_with(
      [&](fw::AppHandle app) { return setup_shell({"Velto", start}, app); },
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
            "window.__ZV_BOOT_LANG=\"\";\n" + bridge_script());
}

TEST_F(Setup, KeepsAnUpdateSlotThatIsAlreadyRegistered) {
  std::optional<std::uint64_t> total;
  testing::run_with(
      [&](fw::AppHandle app) {
        app.emplace<UpdateSlot>();
        app.state<UpdateSlot>()->download.total = 42;
        return setup_shell({"Velto", panel_address()}, app);
      },
      [&](fw::AppHandle app, fw::headless::HeadlessBackend&) { total = app.state<UpdateSlot>()->download.total; });
  EXPECT_EQ(total, 42u);
}

TEST_F(Setup, AFirstAddressThatIsNoWebAddressOpensTheEmbeddedPage) {
  std::optional<fw::headless::WindowRecord> main;
  testing::run_with([&](fw::AppHandle app) { return setup_shell({"Velto", "HTTPS://APP.ZELVI.EXAMPLE/"}, app); },
                    [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) { main = backend.window("main"); });
  ASSERT_TRUE(main);
  EXPECT_EQ(main->address, "zv-app://localhost/index.html");
}

TEST_F(Setup, TheMainWindowScriptCarriesTheLanguageTheInstallerRanIn) {
  reg_.store(kInstallerKey, "REG_SZ", "1065");
  std::optional<fw::headless::WindowRecord> main;
  testing::run_with([&](fw::AppHandle app) { return setup_shell({"Velto", panel_address()}, app); },
                    [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) { main = backend.window("main"); });
  ASSERT_TRUE(main);
  ASSERT_FALSE(main->page_scripts.empty());
  EXPECT_EQ(main->page_scripts.back(), "window.__ZV_PANEL_URL=\"" + panel_address() +
                                           "\";\n"
                                           "window.__ZV_BOOT_LANG=\"fa\";\n" + bridge_script());
  EXPECT_EQ(reg_.calls(), std::vector<std::string>{"query|HKCU\\Software\\zelvi\\Zelvi-velto|/v|Installer Language|"});
}

// The main window's address is settled before the registry is asked: a first address that cannot open
// ends the process without running `reg`.
TEST_F(SetupDeathTest, AWebFirstAddressThatDoesNotParseIsFatalBeforeTheRegistryIsRead) {
  reg_.store(kInstallerKey, "REG_SZ", "1065");
  EXPECT_DEATH(testing::run_with([](fw::AppHandle app) { return setup_shell({"Velto", "http://"}, app); },
                                 [](fw::AppHandle, fw::headless::HeadlessBackend&) {}),
               "invalid start address");
  EXPECT_EQ(reg_.calls(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zv::shell
