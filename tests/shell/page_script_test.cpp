#include "src/main/page_script.h"

#include <gtest/gtest.h>

#include <regex>

namespace zv::shell {
namespace {

TEST(PageScript, TheMainWindowGetsTwoAssignmentLinesThenTheBridge) {
  EXPECT_EQ(main_window_script("https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8", "fa"),
            "window.__ZV_PANEL_URL=\"https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8\";\n"
            "window.__ZV_BOOT_LANG=\"fa\";\n" +
                bridge_script());
  EXPECT_EQ(main_window_script("https://h/a\"b\\c", ""),
            "window.__ZV_PANEL_URL=\"https://h/a\\\"b\\\\c\";\nwindow.__ZV_BOOT_LANG=\"\";\n" +
                bridge_script());
}

TEST(PageScript, AFurtherWindowGetsItsPanelAddressThenTheBridge) {
  EXPECT_EQ(further_window_script("https://app.zelvi.example/app/velto/x"),
            "window.__ZV_PANEL_URL=\"https://app.zelvi.example/app/velto/x\";\n" + bridge_script());
}

// The bridge holds both parts, the maker's domain of this build (the test hosts' "zelvi.example") as a
// literal, and no mark left unfilled.
TEST(PageScript, TheBridgeCarriesTheMakersDomainAndNoUnfilledMark) {
  const std::string& bridge = bridge_script();
  EXPECT_NE(bridge.find("var MAKER_DOMAIN = \"zelvi.example\";"), std::string::npos);
  EXPECT_NE(bridge.find("__ZELVI_DESKTOP_BRIDGE_INSTALLED__"), std::string::npos);
  EXPECT_NE(bridge.find("__ZV_SCOPE_GUARD__"), std::string::npos);
  EXPECT_FALSE(std::regex_search(bridge, std::regex("@[A-Z0-9_]+@")));
}

}  // namespace
}  // namespace zv::shell
