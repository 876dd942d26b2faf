// Every framework command that the application's own access table admits, called from the main window
// on the app host: each reaches a module that answers it with a result, except the four answers that the
// framework gives in its place (no tray module; no such web-view or window command).
#include <gtest/gtest.h>

#include <set>

#include "manifest/command_access.h"
#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

using nlohmann::json;

// One row of the test: a command, its arguments and what is expected back. A row that names the
// command alone passes no arguments and asks just for a resolved value, not for a particular one.
struct Call {
  std::string name;
  json args = json::object();
  // The exact answer, where the test pins it; otherwise any resolved value.
  std::optional<InvokeResult> answer = std::nullopt;
};

// The message of a module that exists but has no such command. It carries the name without its
// module, so "plugin:window|activity_name" is answered with "Command activity_name not found".
InvokeResult not_found(const std::string& command) {
  return test::rejected("Command " + command + " not found");
}

// In call order: resources are numbered as they are made (the image 1, then the menus 2 to 5).
std::vector<Call> calls() {
  // The rows share state, so their order is part of the test. Submenu 3 goes into menu 2, then
  // items 4 and 5 into 3, which is why `get` on menu 2 finds "c" one level down. After `remove`
  // takes 5 out, `remove_at` 0 yields 4. Items 4 and 5 can still be changed afterwards, since
  // leaving a menu does not close the resource. Image 1 must stay open until `set_icon` has used
  // it, `text` must precede `set_text`, and `is_maximized` must precede the toggle.
  std::vector<Call> all{
      {"plugin:app|version", {}, json("1.0.0")},
      {"plugin:app|name", {}, json("Zelvi-velto")},
      {"plugin:app|identifier", {}, json("io.zelvi.desktop.velto")},
      {"plugin:app|framework_version"},
      {"plugin:app|bundle_type"},
      {"plugin:app|supports_multiple_windows", {}, json(true)},
      {"plugin:app|register_listener", {{"event", "back"}}},
      {"plugin:app|remove_listener", {{"event", "back"}, {"id", 1}}},
      {"plugin:event|listen", {{"event", "e"}}},
      {"plugin:event|unlisten", {{"event", "e"}, {"eventId", 1}}},
      {"plugin:event|emit", {{"event", "e"}, {"payload", 1}}, json(nullptr)},
      {"plugin:event|emit_to", {{"target", "main"}, {"event", "e"}}, json(nullptr)},
      {"plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, json(1)},
      {"plugin:image|rgba", {{"rid", 1}}, json({1, 2, 3, 4})},
      {"plugin:image|size", {{"rid", 1}}, json{{"width", 1}, {"height", 1}}},
      // The headless backend decodes no encoded images; the GTK one does.
      {"plugin:image|from_bytes",
       {{"bytes", {137, 80, 78, 71}}},
       test::rejected("the headless backend decodes no images")},
      {"plugin:image|from_path",
       {{"path", "/nonexistent.png"}},
       test::rejected("cannot read the image file: /nonexistent.png")},
      {"plugin:menu|new", {{"kind", "Menu"}}},
      {"plugin:menu|new", {{"kind", "Submenu"}, {"text", "S"}}},
      {"plugin:menu|new", {{"kind", "Check"}, {"id", "c"}, {"text", "C"}}},
      {"plugin:menu|new", {{"kind", "Icon"}, {"text", "I"}}},
      {"plugin:menu|append", {{"rid", 2}, {"items", {3}}}, json(nullptr)},
      {"plugin:menu|prepend", {{"rid", 3}, {"items", {4}}}, json(nullptr)},
      {"plugin:menu|insert", {{"rid", 3}, {"items", {5}}, {"position", 1}}, json(nullptr)},
      {"plugin:menu|items", {{"rid", 3}}},
      {"plugin:menu|get", {{"rid", 2}, {"id", "c"}}, json{{"rid", 4}, {"id", "c"}, {"kind", "Check"}}},
      {"plugin:menu|remove", {{"rid", 3}, {"item", 5}}, json(nullptr)},
      {"plugin:menu|remove_at",
       {{"rid", 3}, {"position", 0}},
       json{{"rid", 4}, {"id", "c"}, {"kind", "Check"}}},
      {"plugin:menu|popup", {{"rid", 3}}, json(nullptr)},
      {"plugin:menu|create_default"},
      {"plugin:menu|set_as_window_menu", {{"rid", 2}}, json(nullptr)},
      {"plugin:menu|set_as_app_menu", {{"rid", 2}}, json(nullptr)},
      {"plugin:menu|set_as_help_menu_for_nsapp", {{"rid", 3}}, json(nullptr)},
      {"plugin:menu|set_as_windows_menu_for_nsapp", {{"rid", 3}}, json(nullptr)},
      {"plugin:menu|text", {{"rid", 3}}, json("S")},
      {"plugin:menu|set_text", {{"rid", 3}, {"text", "T"}}, json(nullptr)},
      {"plugin:menu|is_enabled", {{"rid", 3}}, json(true)},
      {"plugin:menu|set_enabled", {{"rid", 3}, {"enabled", false}}, json(nullptr)},
      {"plugin:menu|is_checked", {{"rid", 4}}, json(false)},
      {"plugin:menu|set_checked", {{"rid", 4}, {"checked", true}}, json(nullptr)},
      {"plugin:menu|set_accelerator", {{"rid", 4}, {"accelerator", "Ctrl+K"}}, json(nullptr)},
      {"plugin:menu|set_icon", {{"rid", 5}, {"icon", 1}}, json(nullptr)},
      {"plugin:path|resolve_directory", {{"directory", 21}}, json("/home/tester")},
      {"plugin:path|resolve", {{"paths", {"/a", "b/../c"}}}, json("/a/c")},
      {"plugin:path|normalize", {{"path", "a//b/./c"}}, json("a/b/c")},
      {"plugin:path|join", {{"paths", {"a", "b"}}}, json("a/b")},
      {"plugin:path|dirname", {{"path", "/a/b.txt"}}, json("/a")},
      {"plugin:path|extname", {{"path", "/a/b.txt"}}, json(".txt")},
      {"plugin:path|basename", {{"path", "/a/b.txt"}}, json("b.txt")},
      {"plugin:path|is_absolute", {{"path", "/a"}}, json(true)},
      {"plugin:resources|close", {{"rid", 1}}, json(nullptr)},
      {"plugin:webview|get_all_webviews", {}, json::array({{{"label", "main"}, {"windowLabel", "main"}}})},
      {"plugin:webview|webview_position", {}, json{{"x", 0}, {"y", 0}}},
      {"plugin:webview|webview_size", {}, json{{"width", 1280}, {"height", 800}}},
      {"plugin:webview|internal_toggle_devtools", {}, not_found("internal_toggle_devtools")},
      {"plugin:window|activity_name", {}, not_found("activity_name")},
      {"plugin:window|scene_identifier", {}, not_found("scene_identifier")},
      {"plugin:window|monitor_from_point", {{"x", 10}, {"y", 10}}},
      {"plugin:window|get_all_windows", {}, json({"main"})},
      {"plugin:window|inner_size", {}, json{{"width", 1280}, {"height", 800}}},
      {"plugin:window|title", {}, json("Velto")},
      {"plugin:window|is_maximized", {}, json(false)},
      {"plugin:window|internal_toggle_maximize", {}, json(nullptr)},
  };
  // Reads that take no arguments and whose values are left open here, as they concern monitors,
  // the cursor and window state. They run after the maximize toggle in the list above. A read with
  // a pinned value belongs in that list instead.
  for (const char* read :
       {"available_monitors", "current_monitor", "cursor_position", "inner_position", "is_always_on_top",
        "is_closable",        "is_decorated",    "is_enabled",      "is_focused",     "is_fullscreen",
        "is_maximizable",     "is_minimizable",  "is_minimized",    "is_resizable",   "is_visible",
        "outer_position",     "outer_size",      "primary_monitor", "scale_factor",   "theme"}) {
    all.push_back({std::string("plugin:window|") + read});
  }
  // The tray module is absent as a whole, so these rows share one message that names the plugin.
  // That differs from not_found(), where the module is there and the single command is not.
  for (const char* command : {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                              "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                              "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}) {
    all.push_back({std::string("plugin:tray|") + command, {}, test::rejected("plugin tray not found")});
  }
  // That makes 95 calls for 92 names: 63 rows in the list, 20 window reads and 12 tray commands,
  // with "plugin:menu|new" called four times.
  return all;
}

// The test first proves that the list of calls and the access table name the same commands, then
// runs the calls through a real headless application and compares the answers one by one.
TEST(AdmittedFrameworkCommands, EachIsAnsweredByItsModule) {
  auto table = manifest::build_command_access_table();
  ASSERT_TRUE(table) << table.error();
  // Sets, because a command may be called more than once and the order of calls differs from the
  // table's.
  std::set<std::string> admitted, called;
  for (const auto& [name, grants] : table->allowed_commands) {
    // The application's own commands lack this prefix and are left out: no handler for them is
    // installed here.
    if (name.starts_with("plugin:")) admitted.insert(name);
  }
  auto all = calls();
  for (const auto& c : all) called.insert(c.name);
  // Equality checks both directions. A command newly admitted without a call fails here, and so
  // does a call whose command the table no longer admits.
  ASSERT_EQ(called, admitted) << "the calls cover exactly the admitted framework commands";
  // The fixed count catches a change made to the table and to the calls together, which the
  // comparison above would accept. Admitting or dropping a framework command means changing this
  // number too.
  ASSERT_EQ(admitted.size(), 92u);

  // Set before the application starts, because the `resolve_directory` row expects this home
  // directory.
  setenv("HOME", "/home/tester", 1);
  test::HeadlessRun run;
  // The name, identifier and version set here are the values that the first three rows pin.
  run.context.config.product_name = "Zelvi-velto";
  run.context.config.identifier = "io.zelvi.desktop.velto";
  run.context.config.version = "1.0.0";
  // The table is moved away and must not be read after this line. `admitted` holds copies of the
  // names, so it stays usable.
  run.context.access_table = std::move(*table);
  // The label, title and size are the ones the window and web-view rows expect. The address puts
  // the page on a remote host, so the calls need the table's remote grants, not those for local
  // pages.
  run.builder.setup(test::opening({{.label = "main",
                                    .address = WindowAddress::external("https://app.zelvi.example/app/velto"),
                                    .title = "Velto",
                                    .inner_size = {1280, 800}}}));
  std::vector<InvokeResult> answers;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    // Waiting for an answer before sending the next call keeps the calls in list order. Resource
    // numbers such as 2 for the first menu depend on it.
    for (const auto& c : all) answers.push_back(test::wait(b.invoke("main", c.name, c.args)));
    app.exit(0);
  });
  // Must stop the test when it fails: the loop below indexes both vectors with one counter.
  ASSERT_EQ(answers.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& got = answers[i];
    std::string shown = got ? "resolved " + got->dump() : "rejected \"" + got.error() + "\"";
    // A pinned answer may itself be a rejection, and then the error text has to match exactly.
    // Without a pinned answer, a rejection of whatever kind is a failure.
    if (all[i].answer) {
      EXPECT_EQ(got, *all[i].answer) << all[i].name << " " << all[i].args << ": " << shown;
    } else {
      EXPECT_TRUE(got.has_value()) << all[i].name << " " << all[i].args << ": " << shown;
    }
  }
}

}  // namespace
}  // namespace zv::fw
