// The command bridge's decisions, in their order: the page channel's checks, the access table, then the
// framework's modules or the application's handler.
#include <gtest/gtest.h>

#include <chrono>

#include "framework/bridge/base64.h"
#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using test::wait;

// Three windows: the main window and a further one on the app host, a battle window on the local page.
test::HeadlessRun bridge_run(std::vector<std::string>& handled, std::vector<std::size_t>& grant_counts) {
  test::HeadlessRun run;
  run.context.config.version = "1.0.0";
  run.context.access_table = test::table_admitting(
      {"zelvi_window_ctl", "sulo_devtools", "plugin:tray|new", "plugin:window|activity_name", "plugin:window|inner_size",
       "plugin:window|title", "plugin:app|version", "plugin:path|join", "plugin:window|internal_toggle_maximize"},
      {"https://app.example", "https://*.example"}, {"main", "zelvi-battle-*"});
  run.builder.invoke_handler([&](InvokeRequest& call) {
    if (call.name != "zelvi_window_ctl") return false;
    handled.push_back(call.name + "@" + call.webview.label);
    grant_counts.push_back(call.grants.size());
    call.responder.resolve("handled");
    return true;
  });
  run.builder.setup(test::opening({
      {.label = "main", .address = WindowAddress::external("https://app.example/app/velto")},
      {.label = "zelvi-game", .address = WindowAddress::external("https://app.example/app/game")},
      {.label = "zelvi-battle-7", .address = WindowAddress::app("index.html")},
  }));
  return run;
}

TEST(CommandBridge, DecidesEveryCallInOrder) {
  struct Case {
    const char* label;
    const char* name;
    json args;
    InvokeResult expected;
  };
  std::vector<Case> cases{
      {"main", "zelvi_window_ctl", json::object(), json("handled")},
      {"zelvi-game", "zelvi_window_ctl", json::object(), test::rejected("Command zelvi_window_ctl not allowed by ACL")},
      {"zelvi-battle-7", "zelvi_window_ctl", json::object(), json("handled")},  // the local page
      {"main", "zelvi_window_ctl ", json::object(), test::rejected("Command zelvi_window_ctl  not allowed by ACL")},
      {"main", "no_such_command", json::object(), test::rejected("Command no_such_command not allowed by ACL")},
      {"main", "sulo_devtools", json::object(), test::rejected("Command sulo_devtools not found")},
      {"main", "plugin:tray|new", json::object(), test::rejected("plugin tray not found")},
      {"zelvi-game", "plugin:tray|new", json::object(), test::rejected("Command plugin:tray|new not allowed by ACL")},
      {"main", "plugin:window|activity_name", json::object(), test::rejected("Command activity_name not found")},
      {"main", "plugin:window|set_size", json::object(), test::rejected("Command plugin:window|set_size not allowed by ACL")},
      {"main", "window|inner_size", json::object(), test::rejected("Command window|inner_size not allowed by ACL")},
      {"main", "plugin:window|inner_size", json::object(), json{{"width", 800}, {"height", 600}}},
      {"main", "plugin:window|title", json{{"label", "zelvi-game"}}, json("game title")},
      {"main", "plugin:window|title", json{{"label", "nowhere"}}, test::rejected("window not found")},
      {"main", "plugin:app|version", json::object(), json("1.0.0")},
      {"main", "plugin:path|join", json{{"paths", {"a", "../b", "c/"}}}, json("b/c/")},
      // The channel's fetch command is never checked by the table, whatever the window.
      {"zelvi-game", "__zv_fw_fetch_channel", json{{"id", 7}}, test::rejected("no data for channel 7")},
  };
  std::vector<std::string> handled;
  std::vector<std::size_t> grant_counts;
  auto run = bridge_run(handled, grant_counts);
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(app.get_window("zelvi-game")->set_title("game title"));
    for (const auto& c : cases) answers.push_back(wait(b.invoke(c.label, c.name, c.args)));
    app.exit(0);
  });
  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(answers[i], cases[i].expected) << cases[i].label << " calls " << cases[i].name;
  }
  EXPECT_EQ(handled, (std::vector<std::string>{"zelvi_window_ctl@main", "zelvi_window_ctl@zelvi-battle-7"}));
  // The app host's page matches both remote grants; the local page the local grant alone.
  EXPECT_EQ(grant_counts, (std::vector<std::size_t>{2, 1}));
}

TEST(CommandBridge, TheOriginIsThePagesAddressAtTheMomentOfTheCall) {
  std::vector<std::string> handled;
  std::vector<std::size_t> grants;
  auto run = bridge_run(handled, grants);
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    for (const char* address : {"http://app.example/app/velto", "https://app.example.evil/x", "https://deep.sub.example/p",
                                "zv-app://localhost/index.html", "about:blank", "not an address"}) {
      ASSERT_TRUE(b.set_address("main", address));
      answers.push_back(wait(b.invoke("main", "zelvi_window_ctl")));
    }
    app.exit(0);
  });
  auto acl = test::rejected("Command zelvi_window_ctl not allowed by ACL");
  EXPECT_EQ(answers, (std::vector<InvokeResult>{acl, acl, json("handled"), json("handled"), acl, acl}));
}

TEST(CommandBridge, TheMaximizeToggleOfDragRegionsActsOnTheCallingWindow) {
  std::vector<std::string> handled;
  std::vector<std::size_t> grants;
  auto run = bridge_run(handled, grants);
  std::vector<bool> maximized;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(wait(b.invoke("main", "plugin:window|internal_toggle_maximize")), InvokeResult(json(nullptr)));
      maximized.push_back(app.get_window("main")->is_maximized().value_or(false));
    }
    app.exit(0);
  });
  EXPECT_EQ(maximized, (std::vector<bool>{true, false}));
}

TEST(PageChannel, OnlyMessagesWithTheKeyFromTheTopFrameGoOn) {
  std::vector<std::string> handled;
  std::vector<std::size_t> grants;
  auto run = bridge_run(handled, grants);
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    std::string key = b.invoke_key();
    ASSERT_EQ(key.size(), 32u);
    auto message = [&](json m) { return m.dump(); };
    json good{{"id", 1}, {"c", "zelvi_window_ctl"}, {"a", json::object()}, {"k", key}};
    json no_key{{"id", 1}, {"c", "zelvi_window_ctl"}, {"a", json::object()}};
    json wrong_key = good;
    wrong_key["k"] = std::string(32, '0');
    json short_key = good;
    short_key["k"] = key.substr(0, 31);
    json no_name{{"id", 1}, {"a", json::object()}, {"k", key}};
    answers.push_back(wait(b.post_message("main", message(good), true)));
    answers.push_back(wait(b.post_message("main", message(good), false)));  // from another frame
    answers.push_back(wait(b.post_message("main", message(no_key), true)));
    answers.push_back(wait(b.post_message("main", message(wrong_key), true)));
    answers.push_back(wait(b.post_message("main", message(short_key), true)));
    answers.push_back(wait(b.post_message("main", message(no_name), true)));
    answers.push_back(wait(b.post_message("main", "{not json", true)));
    // With the key, the access table still decides.
    answers.push_back(wait(b.post_message("zelvi-game", message(good), true)));
    app.exit(0);
  });
  auto channel = test::rejected("invoke refused: not sent by the framework's page interface");
  EXPECT_EQ(answers, (std::vector<InvokeResult>{json("handled"), channel, channel, channel, channel, channel, channel,
                                                test::rejected("Command zelvi_window_ctl not allowed by ACL")}));
  EXPECT_EQ(handled, std::vector<std::string>{"zelvi_window_ctl@main"});
}

TEST(PageChannel, BytesPayloadsArriveAsBytes) {
  test::HeadlessRun run;
  run.context.access_table = test::table_admitting({"zelvi_update_chunk"});
  std::vector<InvokePayload> payloads;
  run.builder.invoke_handler([&](InvokeRequest& call) {
    payloads.push_back(call.payload);
    call.responder.resolve(nullptr);
    return true;
  });
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(app.create_window(test::window_named("main")));
    std::string key = b.invoke_key();
    for (const char* bytes : {"AAEC/w==", "AAEC/w=", "AA=C"}) {
      json m{{"id", 1}, {"c", "zelvi_update_chunk"}, {"b", bytes}, {"k", key}};
      answers.push_back(wait(b.post_message("main", m.dump(), true)));
    }
    app.exit(0);
  });
  auto bad = test::rejected("invoke refused: the bytes payload is not base64");
  EXPECT_EQ(answers, (std::vector<InvokeResult>{json(nullptr), bad, bad}));
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0], InvokePayload(std::vector<std::uint8_t>{0, 1, 2, 255}));
}

TEST(Base64, RoundTripsAndRefusesNonCanonicalText) {
  for (std::string text : {"", "QQ==", "QUI=", "QUJD", "AAEC/w=="}) {
    auto bytes = decode_base64(text);
    ASSERT_TRUE(bytes) << text;
    EXPECT_EQ(encode_base64(*bytes), text);
  }
  for (std::string text : {"Q", "QQ=", "QR==", "QUJ!", "Q===", "=QQQ", "QUJD\n"}) EXPECT_FALSE(decode_base64(text)) << text;
}

}  // namespace
}  // namespace zv::fw
