// The chunk command through the shell's dispatcher: each chunk that is taken tells every window's page
// its progress, in order; a chunk that is refused tells nobody.
#include <gtest/gtest.h>

#include "src/main/panel_address.h"
#include "src/main/update_slot.h"
#include "tests/shell/headless_app.h"
#include "tests/update/update_dir.h"

namespace zv::shell {
namespace {

using nlohmann::json;

class UpdateChunk : public testing::UpdateDirTest {};

// Two windows the access table admits: the main one and a further one.
fw::SetupHook two_windows_with_slot() {
  return [](fw::AppHandle app) -> std::expected<void, fw::Error> {
    app.emplace<UpdateSlot>();
    for (const char* label : {"main", "zelvi-battle-1"}) {
      fw::WindowOptions options;
      options.label = label;
      options.address = fw::WindowAddress::external(panel_address());
      ZV_TRY(app.create_window(std::move(options)));
    }
    return {};
  };
}

// The progress payloads that reached a window, in order.
std::vector<std::string> progress_events(const fw::headless::WindowRecord& window) {
  std::vector<std::string> payloads;
  const std::string mark = "dispatchEvent(\"zelvi://update-progress\",";
  for (const auto& script : window.evaluated) {
    const auto at = script.find(mark);
    if (at == std::string::npos) continue;
    const auto start = at + mark.size();
    payloads.push_back(script.substr(start, script.find(')', start) - start));
  }
  return payloads;
}

TEST_F(UpdateChunk, EveryTakenChunkTellsEveryWindowItsProgressInOrder) {
  std::vector<std::string> answers;
  std::optional<fw::headless::WindowRecord> main, second;
  testing::run_with(two_windows_with_slot(), [&](fw::AppHandle app, fw::headless::HeadlessBackend& b) {
    auto call = [&](std::string name, json args) {
      const auto answer = b.invoke("main", std::move(name), std::move(args)).get();
      answers.push_back(answer ? answer->dump() : answer.error());
    };
    for (const char* label : {"main", "zelvi-battle-1"}) {
      const auto listened =
          b.invoke(label, "plugin:event|listen", json{{"event", "zelvi://update-progress"}}).get();
      ASSERT_TRUE(listened) << label << ": " << listened.error();
    }
    call("zelvi_update_chunk", {{"data", "QUJD"}});  // no download yet
    call("zelvi_update_begin", {{"filename", "a.deb"}, {"total", 200}});
    call("zelvi_update_chunk", {{"data", "QQ"}});
    call("zelvi_update_chunk", {{"data", "Q"}});
    call("zelvi_update_chunk", {{"data", "QUJD!"}});
    call("zelvi_update_chunk", {{"data", 7}});
    call("zelvi_update_chunk", {{"data", std::string(264, 'A')}});
    // The events go out through the main loop after each answer: one more turn of it delivers them.
    ASSERT_TRUE(app.call_on_main([] {}));
    main = b.window("main");
    second = b.window("zelvi-battle-1");
  });
  ASSERT_EQ(answers.size(), 7u);
  EXPECT_EQ(answers[0], "no download in progress");
  EXPECT_EQ(answers[2], "1");
  EXPECT_EQ(answers[3], "1");
  EXPECT_EQ(answers[4], "bad base64");
  EXPECT_EQ(
      answers[5],
      "invalid args `data` for command `zelvi_update_chunk`: invalid type: integer `7`, expected a string");
  EXPECT_EQ(answers[6], "199");
  const std::vector<std::string> expected{R"({"received":1,"total":200,"percent":1})",
                                          R"({"received":1,"total":200,"percent":1})",
                                          R"({"received":199,"total":200,"percent":100})"};
  ASSERT_TRUE(main && second);
  EXPECT_EQ(progress_events(*main), expected);
  EXPECT_EQ(progress_events(*second), expected);
}

}  // namespace
}  // namespace zv::shell
