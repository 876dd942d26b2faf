// The command bridge's decisions, in their order: the page channel's checks, the access table, then the
// framework's modules or the application's handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

#include "framework/bridge/base64.h"
#include "framework/bridge/channel_store.h"
#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using test::wait;

// The message the framework's internals post for a call of `name` with the arguments' JSON text `args`.
std::string call_message(const std::string& key, const std::string& name, const std::string& args) {
  // For example the key followed by ["zelvi_window_ctl",0,{}]. The 0 marks arguments sent as JSON,
  // where 1 marks base64 bytes. The name is quoted by the JSON library, while `args` goes in as it
  // stands so that tests can send broken or very deep text.
  return key + "[" + json(name).dump() + ",0," + args + "]";
}

// Three windows: the main window and a further one on the app host, a battle window on the local page.
test::HeadlessRun bridge_run(std::vector<std::string>& handled, std::vector<std::size_t>& grant_counts) {
  test::HeadlessRun run;
  run.context.config.version = "1.0.0";
  // The commands are admitted for pages on the listed hosts and for the listed windows.
  // "zelvi-game" is left out of the window list on purpose: its page is on an admitted host, yet
  // its calls are refused. The test of call numbers counts these names in sorted order, so adding
  // or removing one shifts its numbers.
  run.context.access_table =
      test::table_admitting({"zelvi_window_ctl", "sulo_devtools", "plugin:tray|new",
                             "plugin:window|activity_name", "plugin:window|inner_size", "plugin:window|title",
                             "plugin:app|version", "plugin:path|join",
                             "plugin:window|internal_toggle_maximize", "plugin:event|emit"},
                            {"https://app.example", "https://*.example"}, {"main", "zelvi-battle-*"});
  // The handler writes into the caller's two vectors by reference, so they must outlive the
  // returned run. Returning false says that the command is not the handler's, which the bridge
  // turns into "Command ... not found".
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

// Runs the cases through one application, in order, and compares the answers afterwards. The pairs
// of cases that differ in one thing show which check speaks first.
TEST(CommandBridge, DecidesEveryCallInOrder) {
  struct Case {
    const char* label;
    const char* name;
    json args;
    InvokeResult expected;
  };
  // "plugin:tray|new" shows the order: from "main" it passes the table and fails for want of a
  // module, from "zelvi-game" the table refuses it before the module is looked for. Names are
  // compared exactly, so a trailing space or a missing "plugin:" is refused. "sulo_devtools" is
  // admitted but the handler declines it, hence "not found". For the path join, "a", "../b" and
  // "c/" become "a/../b/c/", then "b/c/", with the trailing slash kept.
  std::vector<Case> cases{
      {"main", "zelvi_window_ctl", json::object(), json("handled")},
      {"zelvi-game", "zelvi_window_ctl", json::object(),
       test::rejected("Command zelvi_window_ctl not allowed by ACL")},
      {"zelvi-battle-7", "zelvi_window_ctl", json::object(), json("handled")},  // the local page
      {"main", "zelvi_window_ctl ", json::object(),
       test::rejected("Command zelvi_window_ctl  not allowed by ACL")},
      {"main", "no_such_command", json::object(),
       test::rejected("Command no_such_command not allowed by ACL")},
      {"main", "sulo_devtools", json::object(), test::rejected("Command sulo_devtools not found")},
      {"main", "plugin:tray|new", json::object(), test::rejected("plugin tray not found")},
      {"zelvi-game", "plugin:tray|new", json::object(),
       test::rejected("Command plugin:tray|new not allowed by ACL")},
      {"main", "plugin:window|activity_name", json::object(),
       test::rejected("Command activity_name not found")},
      {"main", "plugin:window|set_size", json::object(),
       test::rejected("Command plugin:window|set_size not allowed by ACL")},
      {"main", "window|inner_size", json::object(),
       test::rejected("Command window|inner_size not allowed by ACL")},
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
    // Must come before the calls: the case that asks for another window's title by its label
    // expects this text.
    ASSERT_TRUE(app.get_window("zelvi-game")->set_title("game title"));
    for (const auto& c : cases) answers.push_back(wait(b.invoke(c.label, c.name, c.args)));
    app.exit(0);
  });
  ASSERT_EQ(answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(answers[i], cases[i].expected) << cases[i].label << " calls " << cases[i].name;
  }
  // The two admitted callers alone reached the handler's recording lines. The refused calls left
  // no trace there.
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
    // The same window calls the same command from six addresses, so the page's address alone
    // changes the answer.
    for (const char* address :
         {"http://app.example/app/velto", "https://app.example.evil/x", "https://deep.sub.example/p",
          "zv-app://localhost/index.html", "about:blank", "not an address"}) {
      // The address is changed between calls without a new window, so a grant decided once and
      // remembered would give wrong answers here.
      ASSERT_TRUE(b.set_address("main", address));
      answers.push_back(wait(b.invoke("main", "zelvi_window_ctl")));
    }
    app.exit(0);
  });
  auto acl = test::rejected("Command zelvi_window_ctl not allowed by ACL");
  // In order: http is refused where the grant says https; "app.example.evil" merely starts like an
  // admitted host; "deep.sub.example" fits the wildcard, which therefore spans more than one
  // label; the local page is admitted by the local grant; the last two match no grant.
  EXPECT_EQ(answers, (std::vector<InvokeResult>{acl, acl, json("handled"), json("handled"), acl, acl}));
}

TEST(CommandBridge, TheMaximizeToggleOfDragRegionsActsOnTheCallingWindow) {
  std::vector<std::string> handled;
  std::vector<std::size_t> grants;
  auto run = bridge_run(handled, grants);
  std::vector<bool> maximized;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    for (int i = 0; i < 2; ++i) {
      // No label is passed, so the toggle applies to the window that made the call. The answer is
      // null whichever way the state went, which is why the state is read separately.
      EXPECT_EQ(wait(b.invoke("main", "plugin:window|internal_toggle_maximize")),
                InvokeResult(json(nullptr)));
      // Read back through the window's handle. Two rounds give true and then false, so the command
      // toggles and does not just maximize.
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
    // The messages below are cut at the key's length, so a key of another size would make them
    // test something else.
    ASSERT_EQ(key.size(), 32u);
    const std::string good = call_message(key, "zelvi_window_ctl", "{}");
    // Messages come from the top frame unless a case says otherwise.
    auto post = [&](const std::string& label, const std::string& text, bool main_frame = true) {
      answers.push_back(wait(b.post_message(label, text, main_frame)));
    };
    post("main", good);
    post("main", good, false);              // from another frame
    post("main", good.substr(key.size()));  // no key
    post("main", std::string(32, '0') + good.substr(key.size()));
    // One character short: 31 characters of the right key followed by the message. A matching
    // beginning is not enough.
    post("main", key.substr(0, 31) + good.substr(key.size()));
    post("main", key + "[0,{}]");  // no name
    // The remaining malformed cases do not depend on the access table: text without a key, then
    // the right key before an object instead of the expected array.
    post("main", "{not json");
    post("main", key + R"({"c":"zelvi_window_ctl","a":{}})");
    // With the key, the access table still decides.
    post("zelvi-game", good);
    app.exit(0);
  });
  // The seven failures of the channel's own checks share this one answer, whichever check failed.
  // The last call passes them and gets the table's refusal instead.
  auto channel = test::rejected("invoke refused: not sent by the framework's page interface");
  EXPECT_EQ(answers,
            (std::vector<InvokeResult>{json("handled"), channel, channel, channel, channel, channel, channel,
                                       channel,
                                       test::rejected("Command zelvi_window_ctl not allowed by ACL")}));
  // The first call alone reached the handler, so the refused ones had no effect beyond their
  // answer.
  EXPECT_EQ(handled, std::vector<std::string>{"zelvi_window_ctl@main"});
}

TEST(PageChannel, ACallNumberIsTheCallOfTheTablesNameInThatPlace) {
  std::vector<std::string> handled;
  std::vector<std::size_t> grants;
  auto run = bridge_run(handled, grants);
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    // This way of calling carries no key and no name, just a position in the access table, and the
    // frame flag is checked as for text messages.
    auto post = [&](const std::string& label, std::uint32_t number, bool main_frame = true) {
      answers.push_back(wait(b.post_call_number(label, number, main_frame)));
    };
    // The table's names in order: "plugin:app|version" first, "zelvi_window_ctl" tenth and last.
    post("main", 9);
    // Positions count from 0, so the ten names have the numbers 0 to 9. Number 0 resolves to
    // "plugin:app|version" and gives the version set in bridge_run.
    post("main", 0);
    post("zelvi-game", 9);  // the table decides as for the name
    post("main", 9, false);
    // The first number past the end, followed by the largest a 32-bit number can hold. Both are
    // refused by the channel, not looked up.
    post("main", 10);
    post("main", std::numeric_limits<std::uint32_t>::max());
    app.exit(0);
  });
  auto channel = test::rejected("invoke refused: not sent by the framework's page interface");
  EXPECT_EQ(answers, (std::vector<InvokeResult>{json("handled"), json("1.0.0"),
                                                test::rejected("Command zelvi_window_ctl not allowed by ACL"),
                                                channel, channel, channel}));
  // The handler ran once, for number 9 from the top frame of "main". The same number from another
  // frame did not reach it.
  EXPECT_EQ(handled, std::vector<std::string>{"zelvi_window_ctl@main"});
}

TEST(PageChannel, BytesPayloadsArriveAsBytes) {
  test::HeadlessRun run;
  run.context.access_table = test::table_admitting({"zelvi_update_chunk"});
  std::vector<InvokePayload> payloads;
  run.builder.invoke_handler([&](InvokeRequest& call) {
    // The payload is copied, because the request belongs to the bridge and the check happens after
    // the run.
    payloads.push_back(call.payload);
    call.responder.resolve(nullptr);
    return true;
  });
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(app.create_window(test::window_named("main")));
    std::string key = b.invoke_key();
    // The first text decodes to the bytes 0, 1, 2 and 255. The second has seven characters, not a
    // multiple of four, and the third has its padding in the middle. All go out with the marker 1
    // for bytes.
    for (const char* bytes : {"AAEC/w==", "AAEC/w=", "AA=C"}) {
      answers.push_back(
          wait(b.post_message("main", key + R"(["zelvi_update_chunk",1,")" + bytes + "\"]", true)));
    }
    app.exit(0);
  });
  auto bad = test::rejected("invoke refused: the bytes payload is not base64");
  EXPECT_EQ(answers, (std::vector<InvokeResult>{json(nullptr), bad, bad}));
  // Stops the test before payloads[0] is read if the list is empty. One entry also shows that the
  // two bad texts never reached the handler.
  ASSERT_EQ(payloads.size(), 1u);
  EXPECT_EQ(payloads[0], InvokePayload(std::vector<std::uint8_t>{0, 1, 2, 255}));
}

// Builds `depth` arrays inside one another around `inner`: nested(3) is [[[]]]. When `inner` is
// "{}", the text is one level deeper than `depth`.
std::string nested(std::size_t depth, const std::string& inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(PageChannel, ArgumentsNestedTooDeepAreRefusedWhileTheyAreReadAndTheLoopGoesOn) {
  std::vector<std::string> handled;
  std::vector<std::size_t> grants;
  auto run = bridge_run(handled, grants);
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    std::string key = b.invoke_key();
    // Goes to the main window, which is admitted for both commands, so the answers below come from
    // reading the arguments and not from the table.
    auto post = [&](const std::string& name, const std::string& args) {
      answers.push_back(wait(b.post_message("main", call_message(key, name, args), true)));
    };
    // An event's payload is copied and written out again for every window: far too deep for the stack.
    post("plugin:event|emit", R"({"event":"x","payload":)" + nested(100000) + "}");
    // Here the arguments themselves are the deep array, with no member to name, so the error
    // speaks of the arguments as a whole.
    post("zelvi_window_ctl", nested(200000));
    post("zelvi_window_ctl", R"({"op":"size","w":)" + nested(511) + "}");  // 512 levels with the object
    // One level more than the call before: 512 arrays and the object around them make 513, just
    // over the limit.
    post("zelvi_window_ctl", R"({"op":"size","w":)" + nested(512) + "}");
    // Objects count as arrays do: the outer object, 511 arrays and the innermost {} make 513
    // levels.
    post("plugin:event|emit", R"({"event":"x","payload":)" + nested(511, "{}") + "}");
    // With 301 levels this is within the limit. It comes last on purpose: its success shows that
    // the loop still serves calls after the refusals.
    post("plugin:event|emit", R"({"event":"x","payload":)" + nested(300) + "}");
    app.exit(0);
  });
  const std::string deeper = "nested deeper than 512 arrays and objects";
  EXPECT_EQ(
      answers,
      (std::vector<InvokeResult>{
          test::rejected("invalid args `payload` for command `plugin:event|emit`: the value is " + deeper),
          test::rejected("invalid args for command `zelvi_window_ctl`: the arguments are " + deeper),
          json("handled"),
          test::rejected("invalid args `w` for command `zelvi_window_ctl`: the value is " + deeper),
          test::rejected("invalid args `payload` for command `plugin:event|emit`: the value is " + deeper),
          json(nullptr),
      }));
  // Of the three calls to this command, the one with exactly 512 levels was handled.
  EXPECT_EQ(handled, std::vector<std::string>{"zelvi_window_ctl@main"});
}

TEST(PageChannel, ACallerThatNoGrantAdmitsIsRefusedBeforeItsPayloadIsRead) {
  std::vector<std::string> handled;
  std::vector<std::size_t> grants;
  auto run = bridge_run(handled, grants);
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    std::string key = b.invoke_key();
    // Payloads that reading would refuse otherwise: the table's answer comes first.
    for (const std::string& args : {std::string("[[[[{"), nested(100000), std::string(R"({"op":"size")")}) {
      // This window has no grant for a command that exists in the table.
      answers.push_back(
          wait(b.post_message("zelvi-game", call_message(key, "zelvi_window_ctl", args), true)));
      // This window has grants, but the command is not in the table. Both must give the table's
      // refusal for the unclosed, the far too deep and the cut-off payload alike.
      answers.push_back(wait(b.post_message("main", call_message(key, "no_such_command", args), true)));
    }
    // The parts in another order than the internals write them, or spaced: not the page interface.
    answers.push_back(wait(b.post_message("main", key + R"([0,{},"zelvi_window_ctl"])", true)));
    // The layout is matched as written, not parsed freely: a single space after the bracket is
    // enough for a refusal, though the JSON means the same.
    answers.push_back(wait(b.post_message("main", key + R"([ "zelvi_window_ctl",0,{}])", true)));
    app.exit(0);
  });
  auto game = test::rejected("Command zelvi_window_ctl not allowed by ACL");
  auto unknown = test::rejected("Command no_such_command not allowed by ACL");
  auto channel = test::rejected("invoke refused: not sent by the framework's page interface");
  // Three payloads give three pairs of table refusals, then come the two messages in the wrong
  // layout.
  EXPECT_EQ(answers,
            (std::vector<InvokeResult>{game, unknown, game, unknown, game, unknown, channel, channel}));
  EXPECT_TRUE(handled.empty());
}

TEST(PageChannel, LoneSurrogatesInArgumentsArriveAsReplacementCharacters) {
  test::HeadlessRun run;
  run.context.access_table = test::table_admitting({"echo"});
  run.builder.invoke_handler([&](InvokeRequest& call) {
    // Sends the arguments back as they were read, so the answers show what a handler really
    // receives. A call marked 0 arrives as JSON, which is why this alternative can be taken
    // directly.
    call.responder.resolve(std::get<json>(call.payload));
    return true;
  });
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(app.create_window(test::window_named("main")));
    std::string key = b.invoke_key();
    // As JSON.stringify writes them: an unpaired surrogate as its escape.
    for (const char* args : {R"({"s":"a\ud800b"})", R"({"s":"\uDC00\ud83d"})", R"({"s":"\ud83d\ude00"})",
                             R"({"s":"\\ud800"})", R"({"\ud800":[1,"\udfff"]})", R"({"s":"\ud800)"}) {
      answers.push_back(wait(b.post_message("main", call_message(key, "echo", args), true)));
    }
    app.exit(0);
  });
  const std::string fffd = "\xef\xbf\xbd";
  EXPECT_EQ(answers, (std::vector<InvokeResult>{
                         json{{"s", "a" + fffd + "b"}},
                         json{{"s", fffd + fffd}},
                         json{{"s", "\xf0\x9f\x98\x80"}},
                         json{{"s", "\\ud800"}},
                         json{{fffd, {1, fffd}}},
                         test::rejected("invoke refused: not sent by the framework's page interface"),
                     }));
}

TEST(ChannelStore, DataIsForTheWebViewItWasMadeForUnderAnUnguessableId) {
  ChannelStore store;
  std::uint64_t id = store.put("main", json{{"secret", 1}});
  EXPECT_EQ(store.take("zelvi-game", id), std::nullopt);  // another web view's page gets nothing
  // A neighbouring id finds nothing. Neither this failed attempt nor the one above uses up the
  // data, as the next line still gets it.
  EXPECT_EQ(store.take("main", id ^ 1), std::nullopt);
  EXPECT_EQ(store.take("main", id), (json{{"secret", 1}}));
  EXPECT_EQ(store.take("main", id), std::nullopt);  // fetched once

  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 200; ++i) ids.push_back(store.put("main", i));
  // Sorted so that the closest ids stand side by side. Comparing neighbours is then enough to
  // compare all 200.
  std::ranges::sort(ids);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_GT(ids[i], 0u);
    EXPECT_LT(ids[i], ChannelStore::kIdLimit);
    if (i > 0) {
      // A difference above 1 rules out both duplicates and ids handed out in sequence. The
      // subtraction is unsigned but cannot wrap, since the list is in ascending order.
      EXPECT_GT(ids[i] - ids[i - 1], 1u) << "ids that count up";
    }
  }
}

TEST(Base64, RoundTripsAndRefusesNonCanonicalText) {
  // Texts with two, one and no padding characters are decoded and written out again, and must come
  // back unchanged.
  for (std::string text : {"", "QQ==", "QUI=", "QUJD", "AAEC/w=="}) {
    auto bytes = decode_base64(text);
    ASSERT_TRUE(bytes) << text;
    EXPECT_EQ(encode_base64(*bytes), text);
  }
  // "QR==" is the subtle one: it has the right length and padding, but R leaves bits set that
  // belong to no byte. Dropping them would give the same byte as "QQ==", so two texts would stand
  // for one value. The others have a wrong length, missing or misplaced padding, a character
  // outside the alphabet, or a trailing newline.
  for (std::string text : {"Q", "QQ=", "QR==", "QUJ!", "Q===", "=QQQ", "QUJD\n"})
    EXPECT_FALSE(decode_base64(text)) << text;
}

}  // namespace
}  // namespace zv::fw
