// The built-in modules as pages call them, on the headless backend, and the path module's text rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "framework/app_core.h"
#include "framework/modules/path_ops.h"
#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using test::wait;

TEST(PathOps, TextRules) {
  struct Case {
    std::string path, normalized, dir, base, ext;
  };
  for (const auto& c : std::vector<Case>{
           {"", ".", ".", "", ""},
           {"/", "/", "/", "", ""},
           {"a/b/../c", "a/c", "a/b/..", "c", ""},
           {"/a//b/./c/", "/a/b/c/", "/a//b/.", "c", ""},
           {"../../x", "../../x", "../..", "x", ""},
           {"/../x", "/x", "/..", "x", ""},
           {"dir/file.tar.gz", "dir/file.tar.gz", "dir", "file.tar.gz", ".gz"},
           {".bashrc", ".bashrc", ".", ".bashrc", ""},
           {"name.", "name.", ".", "name.", "."},
           {"a/..", ".", "a", "..", ""},
           {"...", "...", ".", "...", "."},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(paths::normalize(c.path), c.normalized);
    EXPECT_EQ(paths::dirname(c.path), c.dir);
    EXPECT_EQ(paths::basename(c.path), c.base);
    EXPECT_EQ(paths::extname(c.path), c.ext);
  }
  EXPECT_EQ(paths::basename("/a/b.txt", ".txt"), "b");
  EXPECT_EQ(paths::basename("/a/.txt", ".txt"), ".txt");
  EXPECT_EQ(paths::join({"a", "", "b/", "../c"}), "a/c");
  EXPECT_EQ(paths::join({}), ".");
  EXPECT_EQ(paths::resolve({"a", "/b", "c/"}, "/cwd"), "/b/c");
  EXPECT_EQ(paths::resolve({"a", "..", ".."}, "/cwd/x"), "/cwd");
  EXPECT_EQ(paths::resolve({}, "/cwd"), "/cwd");
  EXPECT_TRUE(paths::is_absolute("/x"));
  EXPECT_FALSE(paths::is_absolute("x/"));
}

TEST(PathOps, BaseDirectoriesFollowTheEnvironment) {
  setenv("HOME", "/home/tester", 1);
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  unsetenv("XDG_CACHE_HOME");
  setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
  setenv("XDG_RUNTIME_DIR", "relative/is/ignored/for/nothing", 1);
  using paths::BaseDirectory;
  EXPECT_EQ(paths::base_directory(BaseDirectory::AppData, "io.example.app"), "/xdg/data/io.example.app");
  EXPECT_EQ(paths::base_directory(BaseDirectory::AppCache, "io.example.app"),
            "/home/tester/.cache/io.example.app");
  EXPECT_EQ(paths::base_directory(BaseDirectory::Download, "x"), "/home/tester/Downloads");
  EXPECT_EQ(paths::base_directory(BaseDirectory::Home, "x"), "/home/tester");
  EXPECT_EQ(paths::base_directory(BaseDirectory::Runtime, "x"), std::nullopt);
  setenv("XDG_RUNTIME_DIR", "/run/user/1000/", 1);
  EXPECT_EQ(paths::base_directory(BaseDirectory::Runtime, "x"), "/run/user/1000/");
}

test::HeadlessRun module_run() {
  test::HeadlessRun run;
  run.context.access_table = test::table_admitting({"plugin:window|get_all_windows",
                                                    "plugin:window|is_maximized",
                                                    "plugin:window|outer_size",
                                                    "plugin:window|available_monitors",
                                                    "plugin:window|monitor_from_point",
                                                    "plugin:webview|get_all_webviews",
                                                    "plugin:webview|webview_size",
                                                    "plugin:event|emit",
                                                    "plugin:event|emit_to",
                                                    "plugin:event|listen",
                                                    "plugin:image|new",
                                                    "plugin:image|rgba",
                                                    "plugin:image|size",
                                                    "plugin:image|from_bytes",
                                                    "plugin:image|from_path",
                                                    "plugin:resources|close",
                                                    "plugin:app|name",
                                                    "plugin:app|supports_multiple_windows",
                                                    "plugin:menu|new",
                                                    "plugin:path|resolve_directory"},
                                                   {}, {"main", "second"});
  run.context.config.product_name = "Zelvi-velto";
  run.builder.setup(test::opening(
      {{.label = "main", .inner_size = {1280, 800}}, {.label = "second", .inner_size = {1280, 800}}}));
  return run;
}

TEST(Modules, WindowWebviewAndAppModulesAnswerReads) {
  auto run = module_run();
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    auto call = [&](const char* name, json args = json::object()) {
      answers.push_back(wait(b.invoke("main", name, args)));
    };
    call("plugin:window|get_all_windows");
    call("plugin:window|is_maximized", {{"label", "second"}});
    call("plugin:window|outer_size");
    call("plugin:window|available_monitors");
    call("plugin:window|monitor_from_point", {{"x", 5000}, {"y", 0}});
    call("plugin:window|is_maximized", {{"label", 5}});
    call("plugin:webview|get_all_webviews");
    call("plugin:webview|webview_size", {{"label", "second"}});
    call("plugin:app|name");
    call("plugin:app|supports_multiple_windows");
    call("plugin:menu|new");
    app.exit(0);
  });
  json monitor{{"name", "headless"},
               {"size", {{"width", 1920}, {"height", 1080}}},
               {"position", {{"x", 0}, {"y", 0}}},
               {"workArea",
                {{"position", {{"x", 0}, {"y", 0}}}, {"size", {{"width", 1920}, {"height", 1080}}}}},
               {"scaleFactor", 1.0}};
  std::vector<InvokeResult> expected{
      json{"main", "second"},
      json(false),
      json{{"width", 1280}, {"height", 800}},
      json::array({monitor}),
      json(nullptr),
      std::unexpected(
          std::string("invalid args `label` for command `plugin:window|is_maximized`: invalid type: "
                      "integer `5`, expected a string")),
      json::array(
          {{{"label", "main"}, {"windowLabel", "main"}}, {{"label", "second"}, {"windowLabel", "second"}}}),
      json{{"width", 1280}, {"height", 800}},
      json("Zelvi-velto"),
      json(true),
      std::unexpected(std::string("invalid args `kind` for command `plugin:menu|new`: "
                                  "command plugin:menu|new missing required key kind")),
  };
  ASSERT_EQ(answers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(answers[i], expected[i]) << "call " << i;
}

// An event reaches the pages that listen to it, while they are at the origin that listened.
TEST(Modules, EventsReachTheListeningPagesOfAllWindowsOrOne) {
  auto run = module_run();
  std::optional<headless::WindowRecord> main, second;
  InvokeResult listened;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    auto listen = [&](const char* label, const char* event) {
      return wait(b.invoke(label, "plugin:event|listen", json{{"event", event}}));
    };
    auto emit = [&](json args) { return wait(b.invoke("main", "plugin:event|emit", std::move(args))); };
    auto emit_to = [&](json args) { return wait(b.invoke("main", "plugin:event|emit_to", std::move(args))); };
    listened = listen("main", "to-all");
    listen("second", "to-all");
    listen("second", "to-one");
    EXPECT_EQ(emit({{"event", "to-all"}, {"payload", 1}}), InvokeResult(json(nullptr)));
    EXPECT_EQ(emit_to({{"target", "second"}, {"event", "to-one"}}), InvokeResult(json(nullptr)));
    // main does not listen to "to-one": sent to it alone, it goes nowhere.
    EXPECT_EQ(emit_to({{"target", "main"}, {"event", "to-one"}}), InvokeResult(json(nullptr)));
    EXPECT_EQ(emit({{"event", "never-listened"}}), InvokeResult(json(nullptr)));
    // A page of another origin in "second" did not listen; the same origin's next page did, until it too
    // goes elsewhere.
    ASSERT_TRUE(b.set_address("second", "https://elsewhere.example/a"));
    EXPECT_EQ(emit({{"event", "to-all"}, {"payload", 2}}), InvokeResult(json(nullptr)));
    ASSERT_TRUE(app.call_on_main([] {}));
    main = b.window("main");
    second = b.window("second");
    app.exit(0);
  });
  ASSERT_TRUE(listened && listened->is_number());
  ASSERT_TRUE(main && second);
  ASSERT_EQ(main->evaluated.size(), 2u);
  ASSERT_EQ(second->evaluated.size(), 2u);
  EXPECT_NE(main->evaluated[0].find("\"to-all\",1"), std::string::npos);
  EXPECT_NE(main->evaluated[1].find("\"to-all\",2"), std::string::npos);
  EXPECT_NE(second->evaluated[0].find("\"to-all\",1"), std::string::npos);
  EXPECT_NE(second->evaluated[1].find("\"to-one\",null"), std::string::npos);
}

// A page cannot make the framework keep ever more event names: past the bound, listen is refused, while
// an event it already listens to is still admitted.
TEST(Modules, APageListensToABoundedNumberOfEvents) {
  auto run = module_run();
  std::vector<InvokeResult> answers;
  std::size_t admitted = 0;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    auto listen = [&](const std::string& event) {
      return wait(b.invoke("main", "plugin:event|listen", json{{"event", event}}));
    };
    for (std::size_t i = 0; i < detail::AppCore::kMaxListenedEvents; ++i)
      admitted += listen("e" + std::to_string(i)).has_value();
    answers.push_back(listen("one-too-many"));
    answers.push_back(listen("e0"));
    app.exit(0);
  });
  EXPECT_EQ(admitted, detail::AppCore::kMaxListenedEvents);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0], test::rejected("the page listens to too many events"));
  EXPECT_TRUE(answers[1]);
}

TEST(Modules, ImagesAreResourcesUntilClosed) {
  auto run = module_run();
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    auto call = [&](const char* name, json args) { return wait(b.invoke("main", name, std::move(args))); };
    auto rid = call("plugin:image|new", {{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 2}, {"height", 1}});
    ASSERT_TRUE(rid && rid->is_number());
    answers.push_back(call("plugin:image|size", {{"rid", *rid}}));
    answers.push_back(call("plugin:image|rgba", {{"rid", *rid}}));
    answers.push_back(call("plugin:resources|close", {{"rid", *rid}}));
    answers.push_back(call("plugin:image|size", {{"rid", *rid}}));
    answers.push_back(call("plugin:resources|close", {{"rid", *rid}}));
    answers.push_back(call("plugin:image|new", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}));
    answers.push_back(call("plugin:image|from_bytes", {{"bytes", {137, 80, 78, 71}}}));
    // Width times height times 4 is 2^64 here: no pixels must not pass for that many.
    answers.push_back(
        call("plugin:image|new", {{"rgba", json::array()}, {"width", 1u << 31}, {"height", 1u << 31}}));
    answers.push_back(call("plugin:image|new", {{"rgba", {1, 2, 3, 4, 5}}, {"width", 1}, {"height", 1}}));
    // A device has no end and a directory no bytes: neither is read.
    answers.push_back(call("plugin:image|from_path", {{"path", "/dev/zero"}}));
    answers.push_back(call("plugin:image|from_path", {{"path", "/"}}));
    app.exit(0);
  });
  std::vector<InvokeResult> expected{
      json{{"width", 2}, {"height", 1}},
      json{1, 2, 3, 4, 5, 6, 7, 8},
      json(nullptr),
      std::unexpected(std::string("image not found: 1")),
      std::unexpected(std::string("resource id not found: 1")),
      std::unexpected(std::string("the pixels do not fill the image: 4 bytes a pixel, width times height")),
      std::unexpected(std::string("the headless backend decodes no images")),
      std::unexpected(std::string("the pixels do not fill the image: 4 bytes a pixel, width times height")),
      std::unexpected(std::string("the pixels do not fill the image: 4 bytes a pixel, width times height")),
      std::unexpected(std::string("cannot read the image file: /dev/zero")),
      std::unexpected(std::string("cannot read the image file: /")),
  };
  EXPECT_EQ(answers, expected);
}

}  // namespace
}  // namespace zv::fw
