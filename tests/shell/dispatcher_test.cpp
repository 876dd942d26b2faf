#include "src/main/dispatcher.h"

#include <gtest/gtest.h>

#include "src/main/panel_address.h"
#include "tests/shell/headless_app.h"

namespace zv::shell {
namespace {

using nlohmann::json;

// A window of the given label on the given page, hidden, made by the test in place of setup.
fw::SetupHook window_at(std::string label, std::string address) {
  return [label, address](fw::AppHandle app) -> std::expected<void, fw::Error> {
    fw::WindowOptions options;
    options.label = label;
    options.address = fw::WindowAddress::external(address);
    options.visible = false;
    if (auto w = app.create_window(std::move(options)); !w) return std::unexpected(w.error());
    return {};
  };
}

// An answer as text, so a failing comparison shows what the page got.
std::string text(const fw::InvokeResult& answer) {
  return answer ? "resolved " + answer->dump() : "rejected " + answer.error();
}

fw::InvokeResult call(fw::headless::HeadlessBackend& backend, std::string_view label, std::string name,
                      fw::InvokePayload payload = json::object()) {
  return backend.invoke(label, std::move(name), std::move(payload)).get();
}

TEST(Gates, ShowTheMainWindowOnlyOnTheOwnPage) {
  struct Case {
    const char* label;
    std::string address;
    const char* command;
    fw::InvokeResult answer;
    bool visible_after;
  };
  const std::string panel = panel_address();
  const Case cases[] = {
      {"main", panel, "zelvi_gate_show", nullptr, true},
      {"main", panel, "zelvi_gate_open", nullptr, true},
      {"main", "https://play.zelvi.example/", "zelvi_gate_show",
       std::unexpected("gate: not the application's own page"), false},
      {"zelvi-battle-1", panel, "zelvi_gate_show", std::unexpected("gate: not the application's own page"), false},
      {"main", panel, "zelvi_app_ready", nullptr, false},  // ready never shows the window
      {"private-x", panel, "zelvi_app_ready", std::unexpected("ready: not the application's own page"), false},
  };
  for (const auto& c : cases) {
    fw::InvokeResult answer;
    std::optional<fw::headless::WindowRecord> after;
    testing::run_with(window_at(c.label, c.address), [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
      answer = call(backend, c.label, c.command);
      after = backend.window(c.label);
    });
    EXPECT_EQ(text(answer), text(c.answer)) << c.label << " " << c.address << " " << c.command;
    ASSERT_TRUE(after);
    EXPECT_EQ(after->visible, c.visible_after) << c.label << " " << c.command;
  }
}

TEST(Gates, FollowTheCurrentAddressOfTheCallingWindow) {
  std::vector<fw::InvokeResult> answers;
  testing::run_with(window_at("main", panel_address()), [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
    answers.push_back(call(backend, "main", "zelvi_app_ready"));
    ASSERT_TRUE(backend.set_address("main", "https://play.zelvi.example/app/velto"));
    answers.push_back(call(backend, "main", "zelvi_app_ready"));
    ASSERT_TRUE(backend.set_address("main", "https://app.zelvi.example/app/velto/settings"));
    answers.push_back(call(backend, "main", "zelvi_app_ready"));
  });
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(text(answers[0]), "resolved null");
  EXPECT_EQ(text(answers[1]), "rejected ready: not the application's own page");
  EXPECT_EQ(text(answers[2]), "resolved null");
}

TEST(Dispatcher, AnswersNamesItHasNoCommandOfAsNotFound) {
  std::vector<std::pair<std::string, fw::InvokeResult>> answers;
  testing::run_with(window_at("main", panel_address()), [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
    for (const char* name : {"sulo_devtools", "sulo_private_window", "sulo_set_options"})
      answers.emplace_back(name, call(backend, "main", name));
    for (const char* name : {"tts_stop ", "TTS_STOP", "tts_sto", "zelvi_gate"})
      answers.emplace_back(name, call(backend, "main", name));
  });
  for (const auto& [name, answer] : answers) {
    const bool admitted = name.starts_with("sulo_");
    ASSERT_FALSE(answer.has_value()) << name;
    EXPECT_EQ(answer.error(), "Command " + name + (admitted ? " not found" : " not allowed by ACL"));
  }
}

}  // namespace
}  // namespace zv::shell
