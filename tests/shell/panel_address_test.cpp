#include "src/main/panel_address.h"

#include <gtest/gtest.h>

namespace zv::shell {
namespace {

constexpr const char* kPanel = "https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8";

TEST(PanelAddress, IsTheBuiltInPanelOnTheAppHost) { EXPECT_EQ(panel_address(), kPanel); }

TEST(StartAddress, IsTheFirstArgumentWhenItIsHttpsOnThePanelHost) {
  const std::pair<std::optional<std::string_view>, std::string> cases[] = {
      {std::nullopt, kPanel},
      {"https://app.zelvi.example/app/other?x=1#y", "https://app.zelvi.example/app/other?x=1#y"},
      {"https://app.zelvi.example:8443/app/other?x=1", "https://app.zelvi.example:8443/app/other?x=1"},
      {"HTTPS://APP.Zelvi.Example/app/x", "HTTPS://APP.Zelvi.Example/app/x"},  // kept as typed
      {"https://user:pw@app.zelvi.example/", "https://user:pw@app.zelvi.example/"},
      {"http://app.zelvi.example/app/velto", kPanel},
      {"https://play.zelvi.example/", kPanel},
      {"https://zelvi.example/", kPanel},
      {"https://app.zelvi.example.evil/", kPanel},
      {"https://evil/?app.zelvi.example", kPanel},
      {"not an address", kPanel},
      {"", kPanel},
      {"https://", kPanel},
      {"--zelvi-signout-now", kPanel},
      {"/app/velto", kPanel},
  };
  for (const auto& [argument, start] : cases)
    EXPECT_EQ(start_address_for(argument), start) << (argument ? *argument : "(none)");
}

TEST(OwnPageGate, OnlyTheMainWebViewOnAnHttpsPageOfThePanelHost) {
  struct Case {
    const char* label;
    std::optional<std::string_view> address;
    bool own;
  };
  const Case cases[] = {
      {"main", kPanel, true},
      {"main", "https://app.zelvi.example/api/sso/session?ticket=x&next=%2F", true},
      {"main", "https://app.zelvi.example:8443/anything", true},
      {"main", "https://APP.ZELVI.EXAMPLE/", true},
      {"main", "http://app.zelvi.example/app/velto", false},
      {"main", "zv-app://localhost/index.html", false},
      {"main", "about:blank", false},
      {"main", "https://play.zelvi.example/app/velto", false},
      {"main", std::nullopt, false},
      {"zelvi-game", kPanel, false},
      {"zelvi-battle-1", kPanel, false},
      {"Main", kPanel, false},
      {"main ", kPanel, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_own_page_at(c.label, c.address), c.own)
        << c.label << " " << (c.address ? *c.address : "(unreadable)");
}

}  // namespace
}  // namespace zv::shell
