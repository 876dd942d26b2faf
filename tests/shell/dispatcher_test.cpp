#include "src/main/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "framework/invoke_args.h"
#include "src/main/command_args.h"
#include "src/main/panel_address.h"
#include "tests/shell/headless_app.h"
#include "tests/update/update_dir.h"

namespace zv::shell {
namespace {

using nlohmann::json;

// A window of the given label on the given page, hidden unless asked, made by the test in place of setup.
fw::SetupHook window_at(std::string label, std::string address, bool visible = false) {
  return [label, address, visible](fw::AppHandle app) -> std::expected<void, fw::Error> {
    fw::WindowOptions options;
    options.label = label;
    options.address = fw::WindowAddress::external(address);
    options.visible = visible;
    ZV_TRY(app.create_window(std::move(options)));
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
    bool visible_before = false;
  };
  const std::string panel = panel_address();
  const Case cases[] = {
      {"main", panel, "zelvi_gate_show", nullptr, true},
      {"main", panel, "zelvi_gate_open", nullptr, true},
      {"main", panel, "zelvi_gate_show", nullptr, true, true},  // already shown: stays so, and resolves
      {"main", "https://play.zelvi.example/", "zelvi_gate_show",
       std::unexpected("gate: not the application's own page"), false},
      {"zelvi-battle-1", panel, "zelvi_gate_show", std::unexpected("gate: not the application's own page"),
       false},
      {"main", panel, "zelvi_app_ready", nullptr, false},  // ready never shows the window
      {"private-x", panel, "zelvi_app_ready", std::unexpected("ready: not the application's own page"),
       false},
  };
  for (const auto& c : cases) {
    fw::InvokeResult answer;
    std::optional<fw::headless::WindowRecord> after;
    testing::run_with(window_at(c.label, c.address, c.visible_before),
                      [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
                        answer = call(backend, c.label, c.command);
                        after = backend.window(c.label);
                      });
    EXPECT_EQ(text(answer), text(c.answer))
        << c.label << " " << c.address << " " << c.command << " visible before: " << c.visible_before;
    ASSERT_TRUE(after);
    EXPECT_EQ(after->visible, c.visible_after)
        << c.label << " " << c.command << " visible before: " << c.visible_before;
  }
}

TEST(Gates, FollowTheCurrentAddressOfTheCallingWindow) {
  std::vector<fw::InvokeResult> answers;
  testing::run_with(window_at("main", panel_address()), [&](fw::AppHandle,
                                                            fw::headless::HeadlessBackend& backend) {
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
  testing::run_with(window_at("main", panel_address()),
                    [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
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

// The shell's own commands, as the page calls them: an argument that cannot be taken is the answer, and
// the command's body does not run. A download in progress before the bad call goes on after it as if the
// call had not been made, and no file of the refused call is made.
class ShellCommandArguments : public testing::UpdateDirTest {};

TEST_F(ShellCommandArguments, AreTakenBeforeTheBodyRunsSoABadOneChangesNothing) {
  struct Case {
    const char* name;
    json args;
    std::string answer;
  };
  const Case cases[] = {
      {"zelvi_update_begin", json{{"filename", "b.deb"}, {"total", -1}},
       "invalid args `total` for command `zelvi_update_begin`: invalid value: integer `-1`, expected a "
       "non-negative integer"},
      {"zelvi_update_begin", json{{"filename", "b.deb"}, {"total", 1.5}},
       "invalid args `total` for command `zelvi_update_begin`: invalid type: floating point `1.5`, expected a "
       "non-negative integer"},
      {"zelvi_update_begin", json{{"filename", "b.deb"}, {"total", "9"}},
       "invalid args `total` for command `zelvi_update_begin`: invalid type: string \"9\", expected a "
       "non-negative integer"},
      {"zelvi_update_begin", json{{"total", 9}},
       "invalid args `filename` for command `zelvi_update_begin`: command zelvi_update_begin missing required "
       "key filename"},
      {"zelvi_update_chunk", json{{"data", nullptr}},
       "invalid args `data` for command `zelvi_update_chunk`: invalid type: null, expected a string"},
      // Task commands take their arguments when the task first runs, and answer with them just the same.
      {"zelvi_window_ctl", json{{"op", "close"}, {"width", "wide"}},
       "invalid args `width` for command `zelvi_window_ctl`: invalid type: string \"wide\", expected a number"},
      {"zelvi_open_window", json{{"url", panel_address()}, {"label", 7}},
       "invalid args `label` for command `zelvi_open_window`: invalid type: integer `7`, expected a string"},
      {"zelvi_signin_mint", json::object(),
       "invalid args `access` for command `zelvi_signin_mint`: command zelvi_signin_mint missing required key "
       "access"},
  };
  std::vector<std::string> answers;
  std::string before, after;
  std::vector<std::string> windows_after;
  testing::run_with(
      [](fw::AppHandle app) {
        app.emplace<UpdateSlot>();
        return window_at("main", panel_address())(app);
      },
      [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
        before = text(call(backend, "main", "zelvi_update_begin", json{{"filename", "a.deb"}, {"total", 6}}));
        ASSERT_EQ(text(call(backend, "main", "zelvi_update_chunk", json{{"data", "QUJD"}})), "resolved 3");
        for (const Case& c : cases) answers.push_back(text(call(backend, "main", c.name, c.args)));
        after = text(call(backend, "main", "zelvi_update_chunk", json{{"data", "REVG"}}));
        for (const auto& window : app.windows()) windows_after.push_back(window.label());
      });
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i)
    EXPECT_EQ(answers[i], "rejected " + cases[i].answer) << cases[i].name << " " << cases[i].args;
  EXPECT_EQ(before, "resolved " + json((download_dir() / "a.deb").string()).dump());
  EXPECT_EQ(after, "resolved 6");  // the same download, counted on
  EXPECT_EQ(read(download_dir() / "a.deb"), "ABCDEF");
  EXPECT_FALSE(std::filesystem::exists(download_dir() / "b.deb"));
  EXPECT_EQ(windows_after, std::vector<std::string>{"main"});  // not closed, no further window
}

// The dispatch itself over a table of the test's own: test bodies under names that the access table
// admits, so the calls come through the real bridge (the shell's own table has no body for them yet).
namespace dispatch_table {

// What the task body does once its argument is taken: it says so, then waits until the test lets it end.
struct TaskProbe {
  std::promise<std::thread::id> started;
  std::promise<void> release;
};
TaskProbe* task_probe = nullptr;

fw::InvokeResult waiting_task(fw::InvokeRequest& call) {
  auto op = fw::args::required<std::string>(call, "op");
  ZV_TRY(op);
  task_probe->started.set_value(std::this_thread::get_id());
  task_probe->release.get_future().wait();
  return *op;
}

// Takes the slot, a required and an optional argument, in that order; only a call whose arguments are
// all taken touches the slot.
fw::InvokeResult slot_command(fw::InvokeRequest& call) {
  auto slot = take_slot(call);
  ZV_TRY(slot);
  auto filename = fw::args::required<std::string>(call, "filename");
  ZV_TRY(filename);
  auto total = fw::args::optional<std::uint64_t>(call, "total");
  ZV_TRY(total);
  (*slot)->download.total = total->value_or(0);
  return json{{"filename", *filename}, {"thread_is_loop", call.app.is_main_thread()}};
}

constexpr Command commands[] = {
    {"zelvi_window_ctl", Runs::AsTask, waiting_task},
    {"zelvi_update_begin", Runs::OnCaller, slot_command},
};

bool handler(fw::InvokeRequest& call) { return dispatch(call, commands); }

fw::SetupHook main_window_with_slot() {
  return [](fw::AppHandle app) {
    app.emplace<UpdateSlot>();
    return window_at("main", panel_address())(app);
  };
}

TEST(Dispatch, ATaskAnswersFromAWorkerWhileTheLoopGoesOn) {
  TaskProbe probe;
  task_probe = &probe;
  std::optional<std::thread::id> task_thread;
  std::string inline_answer;
  std::future_status before_release{};
  std::string task_answer;
  testing::run_with(
      main_window_with_slot(),
      [&](fw::AppHandle, fw::headless::HeadlessBackend& backend) {
        auto pending = backend.invoke("main", "zelvi_window_ctl", json{{"op", "maximize"}});
        auto started = probe.started.get_future();
        ASSERT_EQ(started.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        task_thread = started.get();
        // The task is still running, and the loop still answers other calls (a task run on the loop
        // would hold it until released).
        auto other = backend.invoke("main", "zelvi_update_begin", json{{"filename", "a.msi"}});
        if (other.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
          inline_answer = text(other.get());
        before_release = pending.wait_for(std::chrono::seconds(0));
        probe.release.set_value();
        task_answer = text(pending.get());
      },
      handler);
  task_probe = nullptr;
  EXPECT_EQ(inline_answer, R"(resolved {"filename":"a.msi","thread_is_loop":true})");
  EXPECT_EQ(before_release, std::future_status::timeout);
  EXPECT_EQ(task_answer, R"(resolved "maximize")");
  ASSERT_TRUE(task_thread);
  EXPECT_NE(*task_thread, std::this_thread::get_id());  // the loop runs on the test's thread
}

TEST(Dispatch, ArgumentsAreTakenInOrderAndTheFirstThatFailsIsTheAnswer) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  struct Case {
    bool slot_managed;
    const char* name;
    fw::InvokePayload payload;
    std::string answer;
    std::uint64_t total_after;
  };
  const Case cases[] = {
      {true, "zelvi_window_ctl", json::object(),
       "rejected invalid args `op` for command `zelvi_window_ctl`: command zelvi_window_ctl missing required key op",
       0},
      {true, "zelvi_window_ctl", bytes,
       "rejected invalid args `op` for command `zelvi_window_ctl`: command zelvi_window_ctl expected a value for "
       "key op but the IPC call used a bytes payload",
       0},
      {true, "zelvi_window_ctl", json{{"op", 7}},
       "rejected invalid args `op` for command `zelvi_window_ctl`: invalid type: integer `7`, expected a string",
       0},
      {true, "zelvi_update_begin", json{{"filename", "a.msi"}, {"total", 9}},
       R"(resolved {"filename":"a.msi","thread_is_loop":true})", 9},
      {true, "zelvi_update_begin", json{{"filename", "a.msi"}, {"total", nullptr}},
       R"(resolved {"filename":"a.msi","thread_is_loop":true})", 0},
      {true, "zelvi_update_begin", json{{"filename", "a.msi"}, {"total", -1}},
       "rejected invalid args `total` for command `zelvi_update_begin`: invalid value: integer `-1`, expected a "
       "non-negative integer",
       0},
      {true, "zelvi_update_begin", json{{"total", -1}},
       "rejected invalid args `filename` for command `zelvi_update_begin`: command zelvi_update_begin missing "
       "required key filename",
       0},
      {true, "zelvi_update_begin", json::array({"a.msi", 9}),
       "rejected invalid args `filename` for command `zelvi_update_begin`: command zelvi_update_begin missing "
       "required key filename",
       0},
      {false, "zelvi_update_begin", bytes,
       "rejected invalid args `slot` for command `zelvi_update_begin`: no UpdateSlot is managed", 0},
      {true, "zelvi_signin_state", json::object(), "rejected Command zelvi_signin_state not found", 0},
  };
  for (const auto& c : cases) {
    std::string answer;
    std::optional<std::uint64_t> total_after;
    testing::run_with(
        c.slot_managed ? main_window_with_slot() : window_at("main", panel_address()),
        [&](fw::AppHandle app, fw::headless::HeadlessBackend& backend) {
          answer = text(call(backend, "main", c.name, c.payload));
          if (auto* slot = app.state<UpdateSlot>()) total_after = slot->download.total;
        },
        handler);
    EXPECT_EQ(answer, c.answer) << c.name;
    if (c.slot_managed) {
      EXPECT_EQ(total_after, c.total_after) << c.name << " " << c.answer;
    }
  }
}

}  // namespace dispatch_table

}  // namespace
}  // namespace zv::shell
