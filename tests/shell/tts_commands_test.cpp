#include "src/main/tts_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "src/main/dispatcher.h"
#include "src/main/panel_address.h"
#include "tests/shell/fake_speech.h"
#include "tests/shell/headless_app.h"
#include "tests/shell/zombies.h"

namespace zv::shell {
namespace {

using Calls = std::vector<std::vector<std::string>>;
using nlohmann::json;

const std::vector<std::string> kWhich{"which", "spd-say"};
const std::vector<std::string> kCancel{"spd-say", "-C"};

std::string text(const fw::InvokeResult& answer) {
  return answer ? "resolved " + answer->dump() : "rejected " + answer.error();
}

// The main window on the panel, hidden, in place of setup.
fw::SetupHook panel_window() {
  return [](fw::AppHandle app) -> std::expected<void, fw::Error> {
    fw::WindowOptions options;
    options.label = "main";
    options.address = fw::WindowAddress::external(panel_address());
    options.visible = false;
    ZV_TRY(app.create_window(std::move(options)));
    return {};
  };
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The speech program's arguments as the page's values give them: the probe, the cancel, then the speech.
TEST(Speech, SpeaksWithTheArgumentsThePagesValuesGive) {
  struct Case {
    std::string text;
    std::optional<std::string> lang;
    double rate;
    std::vector<std::string> speak;  // after "spd-say"
  };
  const std::string emoji400 = repeat("\U0001F600", 400);
  const Case cases[] = {
      {"salam", std::nullopt, 1.0, {"-r", "0", "--", "salam"}},
      {"a", std::nullopt, 0.5, {"-r", "-50", "--", "a"}},
      {"a", std::nullopt, 1.5, {"-r", "50", "--", "a"}},
      {"a", std::nullopt, 0, {"-r", "-90", "--", "a"}},
      {"a", std::nullopt, -1, {"-r", "-90", "--", "a"}},
      {"a", std::nullopt, 0.1, {"-r", "-90", "--", "a"}},
      {"a", std::nullopt, 2, {"-r", "100", "--", "a"}},
      {"a", std::nullopt, 5, {"-r", "100", "--", "a"}},
      {"a", std::nullopt, 1e300, {"-r", "100", "--", "a"}},
      {"a", "fa-IR", 1.0, {"-r", "0", "-l", "fa", "--", "a"}},
      {"a", "en_US", 1.0, {"-r", "0", "-l", "en", "--", "a"}},
      {"a", "de", 1.0, {"-r", "0", "-l", "de", "--", "a"}},
      {"a", "", 1.0, {"-r", "0", "-l", "", "--", "a"}},
      {"a", "-x_y", 1.0, {"-r", "0", "-l", "", "--", "a"}},
      // 500 characters: the first 400; 400 emoji (four bytes each) whole, a 401st left out.
      {repeat("ab", 250), std::nullopt, 1.0, {"-r", "0", "--", repeat("ab", 200)}},
      {emoji400, std::nullopt, 1.0, {"-r", "0", "--", emoji400}},
      {emoji400 + "\U0001F600", std::nullopt, 1.0, {"-r", "0", "--", emoji400}},
      // Cut first, never trimmed; a text that looks like an option is still the text.
      {"  hi \n", std::nullopt, 1.0, {"-r", "0", "--", "  hi \n"}},
      {"-C --help", std::nullopt, 1.0, {"-r", "0", "--", "-C --help"}},
  };
  testing::FakeSpeech speech(ZV_FAKE_SPEECH);
  speech.install();
  for (const auto& c : cases) {
    speech.forget_calls();
    EXPECT_EQ(text(tts_speak(c.text, c.lang, c.rate)), "resolved null");
    std::vector<std::string> speak{"spd-say"};
    speak.insert(speak.end(), c.speak.begin(), c.speak.end());
    EXPECT_EQ(speech.calls_once(3), (Calls{kWhich, kCancel, speak})) << c.text.substr(0, 20) << " " << c.rate;
  }
}

TEST(Speech, ABlankTextRunsNoSpeechProgram) {
  testing::FakeSpeech speech(ZV_FAKE_SPEECH);
  const std::string blank = " \t\r\n\u00a0\u2028\u3000";
  EXPECT_EQ(text(tts_speak(blank, "fa", 1.0)), "rejected no tts backend");
  EXPECT_EQ(speech.calls(), (Calls{kWhich}));
  speech.install();
  speech.forget_calls();
  EXPECT_EQ(text(tts_speak(blank, "fa", 1.0)), "resolved null");
  EXPECT_EQ(text(tts_speak("", std::nullopt, 1.0)), "resolved null");
  // Blank in its first 400 characters: what follows is never spoken.
  EXPECT_EQ(text(tts_speak(std::string(400, ' ') + "x", std::nullopt, 1.0)), "resolved null");
  EXPECT_EQ(speech.calls(), (Calls{kWhich, kWhich, kWhich}));
}

// Availability is probed once and kept; speaking and stopping probe afresh every time.
TEST(Speech, AvailabilityKeepsItsFirstAnswer) {
  testing::FakeSpeech speech(ZV_FAKE_SPEECH);
  EXPECT_EQ(text(tts_available()), "resolved false");
  EXPECT_EQ(text(tts_stop()), "resolved null");
  speech.install();
  EXPECT_EQ(text(tts_available()), "resolved false");
  EXPECT_EQ(text(tts_stop()), "resolved null");
  EXPECT_EQ(text(tts_speak("x", std::nullopt, 1.0)), "resolved null");
  EXPECT_EQ(speech.calls_once(7),
            (Calls{kWhich, kWhich, kWhich, kCancel, kWhich, kCancel, {"spd-say", "-r", "0", "--", "x"}}));
}

TEST(Speech, EachSpeechCancelsTheOneBeforeAndNoneIsLeftAZombie) {
  testing::FakeSpeech speech(ZV_FAKE_SPEECH);
  speech.install();
  EXPECT_EQ(text(tts_speak("one", std::nullopt, 1.0)), "resolved null");
  speech.calls_once(3);  // the first speech has logged before the second begins
  EXPECT_EQ(text(tts_speak("two", std::nullopt, 1.0)), "resolved null");
  EXPECT_EQ(speech.calls_once(6), (Calls{kWhich,
                                         kCancel,
                                         {"spd-say", "-r", "0", "--", "one"},
                                         kWhich,
                                         kCancel,
                                         {"spd-say", "-r", "0", "--", "two"}}));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(text(tts_speak("n", std::nullopt, 1.0)), "resolved null");
  speech.calls_once(6 + 300);
  EXPECT_EQ(testing::zombies_after_settling(), 0);
}

// Through the dispatcher, as the page calls them: the arguments' answers and the default rate.
TEST(Speech, TheCommandsTakeTheirArgumentsFromThePage) {
  testing::FakeSpeech speech(ZV_FAKE_SPEECH);
  speech.install();
  std::vector<std::string> answers;
  testing::run_with(panel_window(), [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
    for (const json& args : {json::object(), json{{"text", 5}}, json{{"text", "a"}, {"rate", nullptr}},
                             json{{"text", "b"}, {"rate", "fast"}}, json{{"text", "c"}, {"lang", nullptr}}}) {
      answers.push_back(text(backend.invoke("main", "tts_speak", args).get()));
    }
    answers.push_back(text(backend.invoke("main", "tts_available", json::object()).get()));
    answers.push_back(text(backend.invoke("main", "tts_stop", json::object()).get()));
  });
  EXPECT_EQ(answers,
            (std::vector<std::string>{
                "rejected invalid args `text` for command `tts_speak`: command tts_speak missing required "
                "key text",
                "rejected invalid args `text` for command `tts_speak`: invalid type: integer `5`, expected "
                "a string",
                "resolved null",
                "rejected invalid args `rate` for command `tts_speak`: invalid type: string \"fast\", "
                "expected a number",
                "resolved null",
                "resolved true",
                "resolved null",
            }));
  // Two speeches, each with its probe and cancel; the availability probe; the stop's probe and cancel.
  const Calls calls = speech.calls_once(3 + 3 + 1 + 2);
  EXPECT_EQ(calls.size(), 9u);
  EXPECT_EQ(std::ranges::count(calls, std::vector<std::string>{"spd-say", "-r", "0", "--", "a"}), 1);
  EXPECT_EQ(std::ranges::count(calls, std::vector<std::string>{"spd-say", "-r", "0", "--", "c"}), 1);
}

}  // namespace
}  // namespace zv::shell
