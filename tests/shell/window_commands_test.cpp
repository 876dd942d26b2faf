// The window commands through the real bridge and access table on the headless backend: what each op does
// to the calling window, how further windows are labelled, sized, addressed and brought forward, and the
// addresses that both opening commands refuse.
#include <gtest/gtest.h>

#include <string>

#include "src/main/further_window.h"
#include "src/main/page_script.h"
#include "src/main/panel_address.h"
#include "src/main/window_size.h"
#include "tests/shell/headless_app.h"

namespace zv::shell {
namespace {

using nlohmann::json;
using Record = fw::headless::WindowRecord;

std::string text(const fw::InvokeResult& answer) {
  return answer ? "resolved " + answer->dump() : "rejected " + answer.error();
}

fw::InvokeResult call(fw::headless::HeadlessBackend& backend, std::string_view label, std::string name,
                      fw::InvokePayload payload) {
  auto pending = backend.invoke(label, std::move(name), std::move(payload));
  if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return std::unexpected(std::string("no answer in time"));
  return pending.get();
}

// The main window on the panel page, in the state a case starts from.
struct Start {
  bool visible = true;
  bool maximized = false;
  bool fullscreen = false;
  bool decorations = true;
};

fw::SetupHook main_window(Start start) {
  return [start](fw::AppHandle app) -> std::expected<void, fw::Error> {
    fw::WindowOptions options;
    options.label = "main";
    options.address = fw::WindowAddress::external(panel_address());
    options.inner_size = {1000, 700};
    options.visible = start.visible;
    options.focused = start.visible;
    options.maximized = start.maximized;
    options.fullscreen = start.fullscreen;
    options.decorations = start.decorations;
    ZV_TRY(app.create_window(std::move(options)));
    return {};
  };
}

std::string describe(const std::optional<Record>& r) {
  if (!r) return "closed";
  return std::to_string(r->inner_size.width) + "x" + std::to_string(r->inner_size.height) + " at " +
         std::to_string(r->position.x) + "," + std::to_string(r->position.y) +
         (r->visible ? " visible" : " hidden") + (r->focused ? " focused" : "") +
         (r->maximized ? " maximized" : "") + (r->fullscreen ? " fullscreen" : "") +
         (r->decorations ? " framed" : " frameless");
}

TEST(WindowCtl, EachOpActsOnTheCallingWindowAndNothingElse) {
  struct Case {
    const char* what;
    Start start;
    json args;
    std::string answer;
    std::string after;  // describe() of the main window afterwards
  };
  const std::string unknown = "rejected zelvi_window_ctl: unknown op";
  const std::string unchanged = "1000x700 at 0,0 visible focused framed";
  const Case cases[] = {
      // Leaves full-screen and maximized first, gets the bounded size, then is centred on 1920x1080.
      {"size, width below its bound, height absent",
       {.maximized = true, .fullscreen = true},
       {{"op", "size"}, {"width", 100}},
       "resolved null",
       "320x800 at 800,140 visible focused framed"},
      {"size above both bounds",
       {},
       {{"op", "size"}, {"width", 10000}, {"height", 10000}},
       "resolved null",
       "7680x4320 at -2880,-1620 visible focused framed"},
      {"size with nulls takes the defaults",
       {.maximized = true},
       {{"op", "size"}, {"width", nullptr}, {"height", nullptr}},
       "resolved null",
       "1280x800 at 320,140 visible focused framed"},
      {"size with fractions",
       {},
       {{"op", "size"}, {"width", 640.4}, {"height", 239.5}},
       "resolved null",
       "640x240 at 640,420 visible focused framed"},
      {"close", {}, {{"op", "close"}}, "resolved null", "closed"},
      {"front on a hidden window", {.visible = false}, {{"op", "front"}}, "resolved null", unchanged},
      {"frameless", {}, {{"op", "frameless"}}, "resolved null", "1000x700 at 0,0 visible focused frameless"},
      {"framed", {.decorations = false}, {{"op", "framed"}}, "resolved null", unchanged},
      {"maximize",
       {},
       {{"op", "maximize"}},
       "resolved null",
       "1000x700 at 0,0 visible focused maximized framed"},
      {"fullscreen",
       {},
       {{"op", "fullscreen"}},
       "resolved null",
       "1000x700 at 0,0 visible focused fullscreen framed"},
      {"letter case differs", {}, {{"op", "Size"}, {"width", 500}}, unknown, unchanged},
      {"letter case differs (close)", {}, {{"op", "CLOSE"}}, unknown, unchanged},
      {"empty op", {}, {{"op", ""}}, unknown, unchanged},
      {"op with a blank", {}, {{"op", "close "}}, unknown, unchanged},
      // The sizes are taken, and so checked, for every op: a bad one stops even "close".
      {"close with a width that is no number",
       {},
       {{"op", "close"}, {"width", "wide"}},
       "rejected invalid args `width` for command `zelvi_window_ctl`: invalid type: string \"wide\", expected a number",
       unchanged},
      {"no op",
       {},
       {{"width", 500}},
       "rejected invalid args `op` for command `zelvi_window_ctl`: command zelvi_window_ctl missing required key op",
       unchanged},
  };
  for (const auto& c : cases) {
    std::string answer;
    std::optional<Record> after;
    testing::run_with(main_window(c.start), [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
      answer = text(call(backend, "main", "zelvi_window_ctl", c.args));
      after = backend.window("main");
    });
    EXPECT_EQ(answer, c.answer) << c.what;
    EXPECT_EQ(describe(after), c.after) << c.what;
  }
}

TEST(WindowSize, AGivenValueIsUsedAsGivenBeforeTheBounds) {
  struct Case {
    std::optional<double> given;
    double control_width;
    double further_width;
  };
  const Case cases[] = {
      {std::nullopt, 1280, 1280}, {100, 320, 480}, {320.25, 320.25, 480}, {479.75, 479.75, 480},
      {1000.5, 1000.5, 1000.5},   {-5, 320, 480},  {7680.5, 7680, 7680},  {1e300, 7680, 7680},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bounded_side(c.given, kControlSizeRule.width), c.control_width) << c.given.value_or(-1);
    EXPECT_EQ(bounded_side(c.given, kFurtherWindowSizeRule.width), c.further_width) << c.given.value_or(-1);
  }
  EXPECT_EQ(bounded_size(200, 200, kFurtherWindowSizeRule), (fw::Size{480, 360}));
  EXPECT_EQ(bounded_size(std::nullopt, 1e9, kControlSizeRule), (fw::Size{1280, 4320}));
}

TEST(FurtherWindowLabel, KeepsAtMost48LabelCharactersElseTheDefault) {
  const std::string sixty(60, 'a');
  struct Case {
    std::optional<std::string> label;
    std::string expected;
  };
  const Case cases[] = {
      {"My Game #1", "MyGame1"},
      {sixty, sixty.substr(0, 48)},
      {"###", "zelvi-game"},
      {"", "zelvi-game"},
      {std::nullopt, "zelvi-game"},
      {"main", "main"},
      {"zelvi-battle-7", "zelvi-battle-7"},
      {"private_x", "private_x"},
      // Non-ASCII letters and digits go, as do the framework's own label separators.
      {"B\xC3\xA4z\xDB\xB1_1-x", "Bz_1-x"},
      {"a/b:c.d\te", "abcde"},
      {std::string(47, 'b') + "##" + "cdef", std::string(47, 'b') + "c"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(further_window_label(c.label), c.expected) << c.label.value_or("(none)");
}

// What a call of zelvi_open_window leaves behind: its answer and the window of the expected label.
struct Opened {
  std::string answer;
  std::optional<Record> window;
  std::size_t window_count = 0;
};

Opened open_from_main(const json& args, const std::string& expect_label) {
  Opened out;
  testing::run_with(main_window({}), [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
    out.answer = text(call(backend, "main", "zelvi_open_window", args));
    out.window = backend.window(expect_label);
    out.window_count = app.windows().size();
  });
  return out;
}

TEST(OpenWindow, OpensOnThePanelHostWithTheBoundedSizeTheLabelAndTheTitle) {
  const std::string script = further_window_script(panel_address());
  struct Case {
    json args;
    std::string label;
    std::string address;
    std::string title;
    fw::Size size;
  };
  const Case cases[] = {
      {{{"url", "https://app.zelvi.example/app/velto/game?id=1"},
        {"label", "My Game #1"},
        {"width", 200},
        {"height", 200}},
       "MyGame1",
       "https://app.zelvi.example/app/velto/game?id=1",
       "Zelvi",
       {480, 360}},
      // The port is not compared; the parser's form is what the window opens.
      {{{"url", "https://APP.Zelvi.Example:8443/a/../b#top"}, {"title", ""}},
       "zelvi-game",
       "https://app.zelvi.example:8443/b#top",
       "",
       {1280, 800}},
      {{{"url", "https://app.zelvi.example/"},
        {"label", "###"},
        {"title", "Battle"},
        {"width", 9999.6},
        {"height", 700.4}},
       "zelvi-game",
       "https://app.zelvi.example/",
       "Battle",
       {7680, 700}},
      {{{"url", "https://app.zelvi.example/x"}, {"label", nullptr}, {"width", nullptr}, {"title", nullptr}},
       "zelvi-game",
       "https://app.zelvi.example/x",
       "Zelvi",
       {1280, 800}},
  };
  for (const auto& c : cases) {
    const Opened opened = open_from_main(c.args, c.label);
    EXPECT_EQ(opened.answer, "resolved null") << c.args;
    ASSERT_TRUE(opened.window) << c.args;
    EXPECT_EQ(opened.window->address, c.address);
    EXPECT_EQ(opened.window->title, c.title);
    EXPECT_EQ(opened.window->inner_size, c.size) << c.args;
    EXPECT_TRUE(opened.window->visible);
    EXPECT_TRUE(opened.window->focused);
    // The framework's own page scripts come first; the window's own is the last, and only one.
    ASSERT_FALSE(opened.window->page_scripts.empty());
    EXPECT_EQ(opened.window->page_scripts.back(), script);
    EXPECT_EQ(opened.window_count, 2u);
  }
}

TEST(OpenWindow, RefusesAnyAddressButHttpsOnThePanelHostAndOpensNothing) {
  struct Case {
    json args;
    std::string answer;
  };
  const std::string foreign = "rejected zelvi_open_window: foreign host refused";
  const Case cases[] = {
      {{{"url", "http://app.zelvi.example/app/velto"}}, foreign},
      {{{"url", "https://play.zelvi.example/app/velto"}}, foreign},
      {{{"url", "https://app.zelvi.example.evil.example/"}}, foreign},
      {{{"url", "https://user@evil.example/?app.zelvi.example"}}, foreign},
      {{{"url", "wss://app.zelvi.example/"}}, foreign},
      {{{"url", "/app/velto/game"}}, "rejected zelvi_open_window: bad address"},
      {{{"url", ""}}, "rejected zelvi_open_window: bad address"},
      {{{"url", "https://"}}, "rejected zelvi_open_window: bad address"},
      // Every argument is taken before the body runs.
      {{{"url", "https://app.zelvi.example/"}, {"title", 5}},
       "rejected invalid args `title` for command `zelvi_open_window`: invalid type: integer `5`, expected a string"},
      {{{"label", "x"}},
       "rejected invalid args `url` for command `zelvi_open_window`: command zelvi_open_window missing required key url"},
  };
  for (const auto& c : cases) {
    const Opened opened = open_from_main(c.args, "zelvi-game");
    EXPECT_EQ(opened.answer, c.answer) << c.args;
    EXPECT_EQ(opened.window_count, 1u) << c.args;
  }
}

TEST(OpenWindow, AnOpenLabelIsBroughtForwardWithoutBeingNavigatedOrResized) {
  std::vector<std::string> answers;
  std::optional<Record> game, main_after;
  std::size_t count = 0;
  testing::run_with(main_window({}), [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
    answers.push_back(
        text(call(backend, "main", "zelvi_open_window",
                  json{{"url", "https://app.zelvi.example/first"}, {"label", "zelvi-battle-1"}})));
    // The user turns to the main window, then the page asks for the same label on another page.
    ASSERT_TRUE(backend.set_focus_by_user("main", true));
    answers.push_back(text(call(backend, "main", "zelvi_open_window",
                                json{{"url", "https://app.zelvi.example/second"},
                                     {"label", "zelvi-battle-1"},
                                     {"title", "Other"},
                                     {"width", 2000}})));
    game = backend.window("zelvi-battle-1");
    // "main" passes the label rule: it reaches the main window, which keeps its page too.
    answers.push_back(text(call(backend, "zelvi-battle-1", "zelvi_open_window",
                                json{{"url", "https://app.zelvi.example/elsewhere"}, {"label", "main"}})));
    main_after = backend.window("main");
    count = app.windows().size();
  });
  EXPECT_EQ(answers, (std::vector<std::string>{"resolved null", "resolved null", "resolved null"}));
  ASSERT_TRUE(game);
  EXPECT_EQ(game->address, "https://app.zelvi.example/first");
  EXPECT_TRUE(game->navigations.empty());
  EXPECT_EQ(game->title, "Zelvi");
  EXPECT_EQ(game->inner_size, (fw::Size{1280, 800}));
  EXPECT_TRUE(game->focused);
  ASSERT_TRUE(main_after);
  EXPECT_EQ(main_after->address, panel_address());
  EXPECT_TRUE(main_after->navigations.empty());
  EXPECT_TRUE(main_after->focused);
  EXPECT_EQ(count, 2u);
}

TEST(OpenWindow, AWindowWithTheDefaultLabelCanCallNoCommand) {
  std::vector<std::string> answers;
  testing::run_with(main_window({}), [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
    answers.push_back(
        text(call(backend, "main", "zelvi_open_window", json{{"url", "https://app.zelvi.example/g"}})));
    for (const char* name : {"zelvi_window_ctl", "zelvi_open_window", "zelvi_app_ready", "tts_stop"})
      answers.push_back(
          text(call(backend, "zelvi-game", name, json{{"op", "close"}, {"url", panel_address()}})));
  });
  EXPECT_EQ(answers,
            (std::vector<std::string>{"resolved null", "rejected Command zelvi_window_ctl not allowed by ACL",
                                      "rejected Command zelvi_open_window not allowed by ACL",
                                      "rejected Command zelvi_app_ready not allowed by ACL",
                                      "rejected Command tts_stop not allowed by ACL"}));
}

// Only the refusals run here: a started instance would be this test program itself; the end-to-end tests
// start the real one.
TEST(OpenAppWindow, RefusesAnyAddressButHttpsOnThePanelHost) {
  struct Case {
    json args;
    std::string answer;
  };
  const Case cases[] = {
      {{{"url", "http://app.zelvi.example/app/velto"}}, "rejected foreign host refused"},
      {{{"url", "https://play.zelvi.example/"}}, "rejected foreign host refused"},
      {{{"url", "file:///etc/passwd"}}, "rejected foreign host refused"},
      {{{"url", "app/velto"}}, "rejected bad address"},
      {{{"url", "https://app.zelvi.example:99999/"}}, "rejected bad address"},
      {json::object(),
       "rejected invalid args `url` for command `zelvi_open_app_window`: command zelvi_open_app_window missing "
       "required key url"},
  };
  for (const auto& c : cases) {
    std::string answer;
    testing::run_with(main_window({}), [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
      answer = text(call(backend, "main", "zelvi_open_app_window", c.args));
    });
    EXPECT_EQ(answer, c.answer) << c.args;
  }
}

}  // namespace
}  // namespace zv::shell
