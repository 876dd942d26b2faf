// The menu module as pages call it, on the headless backend: building menu trees, reading and changing
// items, showing a window menu and popups, picks reaching the pages, and closing the resources.
#include <gtest/gtest.h>

#include <chrono>

#include "framework/modules/menu_view.h"
#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using test::wait;

// Answers as text, so that a failing comparison shows both.
std::string shown(const InvokeResult& r) { return r ? "ok " + r->dump() : "error " + r.error(); }

json item(int rid, std::string id, std::string kind) { return {{"rid", rid}, {"id", id}, {"kind", kind}}; }

std::vector<std::string> menu_commands() {
  std::vector<std::string> names;
  for (const char* c : {"append",
                        "create_default",
                        "get",
                        "insert",
                        "is_checked",
                        "is_enabled",
                        "items",
                        "new",
                        "popup",
                        "prepend",
                        "remove",
                        "remove_at",
                        "set_accelerator",
                        "set_as_app_menu",
                        "set_as_help_menu_for_nsapp",
                        "set_as_window_menu",
                        "set_as_windows_menu_for_nsapp",
                        "set_checked",
                        "set_enabled",
                        "set_icon",
                        "set_text",
                        "text"}) {
    names.push_back(std::string("plugin:menu|") + c);
  }
  names.push_back("plugin:resources|close");
  names.push_back("plugin:image|new");
  names.push_back("plugin:event|listen");
  return names;
}

test::HeadlessRun menu_run() {
  test::HeadlessRun run;
  run.context.access_table = test::table_admitting(menu_commands(), {}, {"main", "second"});
  run.builder.setup(test::opening({test::window_named("main"), test::window_named("second")}));
  return run;
}

struct Step {
  std::string command;  // without "plugin:menu|" unless it names another module
  json args;
  InvokeResult expected;
};

// Runs the steps in order from the window "main" and compares every answer.
void run_steps(headless::HeadlessBackend& b, const std::vector<Step>& steps) {
  for (const auto& step : steps) {
    std::string name = step.command.starts_with("plugin:") ? step.command : "plugin:menu|" + step.command;
    EXPECT_EQ(shown(wait(b.invoke("main", name, step.args))), shown(step.expected))
        << name << " " << step.args.dump();
  }
}

// The tree most tests start from: Menu 5 > Submenu 4 "File" > [open (1), separator (3), wrap (2)].
std::vector<Step> base_tree() {
  return {
      {"new",
       {{"kind", "MenuItem"}, {"id", "open"}, {"text", "Open"}, {"accelerator", "CmdOrCtrl+O"}},
       item(1, "open", "MenuItem")},
      {"new",
       {{"kind", "Check"}, {"id", "wrap"}, {"text", "Wrap"}, {"checked", true}},
       item(2, "wrap", "Check")},
      {"new", {{"kind", "Predefined"}, {"item", "separator"}}, item(3, "3", "Predefined")},
      {"new",
       {{"kind", "Submenu"}, {"id", "file"}, {"text", "File"}, {"items", {1, 3, 2}}},
       item(4, "file", "Submenu")},
      {"new", {{"kind", "Menu"}, {"items", {4}}}, item(5, "5", "Menu")},
  };
}

TEST(MenuModule, BuildsATreeAndChangesItsItems) {
  auto run = menu_run();
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    run_steps(b, base_tree());
    run_steps(
        b, {
               {"items",
                {{"rid", 4}},
                json{item(1, "open", "MenuItem"), item(3, "3", "Predefined"), item(2, "wrap", "Check")}},
               {"new", {{"kind", "MenuItem"}, {"id", "save"}, {"text", "Save"}}, item(6, "save", "MenuItem")},
               {"insert", {{"rid", 4}, {"items", {6}}, {"position", 1}}, json(nullptr)},
               {"prepend", {{"rid", 5}, {"items", {6}}}, json(nullptr)},
               {"items",
                {{"rid", 4}},
                json{item(1, "open", "MenuItem"), item(6, "save", "MenuItem"), item(3, "3", "Predefined"),
                     item(2, "wrap", "Check")}},
               {"items", {{"rid", 5}}, json{item(6, "save", "MenuItem"), item(4, "file", "Submenu")}},
               // Depth first through the submenus.
               {"get", {{"rid", 5}, {"id", "wrap"}}, item(2, "wrap", "Check")},
               {"get", {{"rid", 5}, {"id", "nothing"}}, json(nullptr)},
               {"remove", {{"rid", 4}, {"item", 6}}, json(nullptr)},
               {"remove_at", {{"rid", 4}, {"position", 1}}, item(3, "3", "Predefined")},
               {"append", {{"rid", 4}, {"items", {3, 6}}}, json(nullptr)},
               {"items",
                {{"rid", 4}},
                json{item(1, "open", "MenuItem"), item(2, "wrap", "Check"), item(3, "3", "Predefined"),
                     item(6, "save", "MenuItem")}},
               {"create_default", json::object(), item(26, "26", "Menu")},
               {"items",
                {{"rid", 26}},
                json{item(9, "9", "Submenu"), item(18, "18", "Submenu"), item(20, "20", "Submenu"),
                     item(25, "25", "Submenu")}},
               {"items", {{"rid", 9}}, json{item(7, "7", "Predefined"), item(8, "8", "Predefined")}},
               {"text", {{"rid", 8}}, json("Quit")},
               {"text", {{"rid", 18}}, json("Edit")},
           });
    app.exit(0);
  });
}

TEST(MenuModule, BadIdsKindsAndArgumentsAreRefusedAndChangeNothing) {
  auto run = menu_run();
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    run_steps(b, base_tree());
    const std::string p = "plugin:menu|";
    run_steps(
        b,
        {
            {"remove",
             {{"rid", 4}, {"item", 5}},
             test::rejected(
                 "menu item 5 is a Menu; `remove` takes one of: Submenu, MenuItem, Check, Icon, Predefined")},
            {"new", {{"kind", "MenuItem"}}, item(6, "6", "MenuItem")},
            {"remove", {{"rid", 4}, {"item", 6}}, test::rejected("menu item 6 is not in menu 4")},
            {"remove_at",
             {{"rid", 4}, {"position", 3}},
             test::rejected("no item at position 3 of menu 4 (3 items)")},
            {"insert",
             {{"rid", 4}, {"items", {6}}, {"position", 4}},
             test::rejected("position 4 is past the end of menu 4 (3 items)")},
            {"append",
             {{"rid", 4}, {"items", {6, 4}}},
             test::rejected("menu item 4 holds the menu it would be added to")},
            {"append",
             {{"rid", 4}, {"items", {5}}},
             test::rejected("menu item 5 is a Menu, which cannot be an item of another menu")},
            {"append",
             {{"rid", 1}, {"items", {6}}},
             test::rejected("menu item 1 is a MenuItem; `append` takes one of: Menu, Submenu")},
            {"append",
             {{"rid", 99}, {"items", json::array()}},
             test::rejected("menu or menu item not found: 99")},
            {"append", {{"rid", 4}, {"items", {6, 98}}}, test::rejected("menu or menu item not found: 98")},
            {"append",
             {{"rid", 4}, {"items", "6"}},
             test::rejected("invalid args `items` for command `" + p + "append`: expected a list of rids")},
            // None of the refused calls changed the submenu.
            {"items",
             {{"rid", 4}},
             json{item(1, "open", "MenuItem"), item(3, "3", "Predefined"), item(2, "wrap", "Check")}},
            {"append", json::object(),
             test::rejected(
                 "invalid args `rid` for command `plugin:menu|append`: command plugin:menu|append missing required key rid")},
            {"text",
             {{"rid", -1}},
             test::rejected(
                 "invalid args `rid` for command `plugin:menu|text`: invalid value: integer `-1`, expected a non-negative integer")},
            {"new", json::object(),
             test::rejected(
                 "invalid args `kind` for command `plugin:menu|new`: command plugin:menu|new missing required key kind")},
            {"new",
             {{"kind", "Toggle"}},
             test::rejected(
                 "invalid args `kind` for command `plugin:menu|new`: unknown menu item kind \"Toggle\", expected Menu, Submenu, "
                 "MenuItem, Check, Icon or Predefined")},
            {"new",
             {{"kind", "MenuItem"}, {"checked", true}},
             test::rejected(
                 "invalid args `checked` for command `plugin:menu|new`: not an option of a MenuItem")},
            {"new",
             {{"kind", "Menu"}, {"text", "x"}},
             test::rejected("invalid args `text` for command `plugin:menu|new`: not an option of a Menu")},
            {"new",
             {{"kind", "MenuItem"}, {"text", 5}},
             test::rejected(
                 "invalid args `text` for command `plugin:menu|new`: invalid type: integer `5`, expected a string")},
            {"new",
             {{"kind", "Predefined"}},
             test::rejected(
                 "invalid args `item` for command `plugin:menu|new`: command plugin:menu|new missing required key item")},
            {"new",
             {{"kind", "Predefined"}, {"item", "services"}},
             test::rejected(
                 "invalid args `item` for command `plugin:menu|new`: unknown predefined item \"services\"")},
            {"new",
             {{"kind", "MenuItem"}, {"accelerator", "Hyper+K"}},
             test::rejected("invalid accelerator `Hyper+K`: unknown modifier `Hyper`")},
            {"new", {{"kind", "Icon"}, {"icon", 77}}, test::rejected("icon image not found: 77")},
            {"new",
             {{"kind", "Icon"}, {"icon", 1}},
             test::rejected("icon image not found: 1")},  // a menu item, not an image
            {"new",
             {{"kind", "Submenu"}, {"items", {5}}},
             test::rejected("menu item 5 is a Menu, which cannot be an item of another menu")},
            {"popup", {{"rid", 5}, {"label", "nowhere"}}, test::rejected("window not found: nowhere")},
            {"popup",
             {{"rid", 5}, {"at", {1, 2}}},
             test::rejected(
                 "invalid args `at` for command `plugin:menu|popup`: expected {x, y} in logical pixels")},
            {"popup",
             {{"rid", 5}, {"at", {{"x", 0}, {"y", 1e300}}}},
             test::rejected(
                 "invalid args `at` for command `plugin:menu|popup`: expected {x, y} in logical pixels")},
            {"popup",
             {{"rid", 1}},
             test::rejected("menu item 1 is a MenuItem; `popup` takes one of: Menu, Submenu")},
            {"set_as_window_menu",
             {{"rid", 4}},
             test::rejected("menu item 4 is a Submenu; `set_as_window_menu` takes a Menu")},
            {"plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, json(7)},
            {"text",
             {{"rid", 7}},
             test::rejected("menu or menu item not found: 7")},  // an image, not a menu item
        });
    app.exit(0);
  });
}

TEST(MenuModule, TogglesTextsAcceleratorsAndIcons) {
  auto run = menu_run();
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    run_steps(b, base_tree());
    run_steps(
        b,
        {
            {"text", {{"rid", 1}}, json("Open")},
            {"set_text", {{"rid", 1}, {"text", "Open\u2026"}}, json(nullptr)},
            {"text", {{"rid", 1}}, json("Open\u2026")},
            {"text", {{"rid", 4}}, json("File")},
            {"text",
             {{"rid", 5}},
             test::rejected(
                 "menu item 5 is a Menu; `text` takes one of: Submenu, MenuItem, Check, Icon, Predefined")},
            {"set_text",
             {{"rid", 1}},
             test::rejected(
                 "invalid args `text` for command `plugin:menu|set_text`: command plugin:menu|set_text missing required key text")},
            {"is_enabled", {{"rid", 1}}, json(true)},
            {"set_enabled", {{"rid", 1}, {"enabled", false}}, json(nullptr)},
            {"is_enabled", {{"rid", 1}}, json(false)},
            {"set_enabled",
             {{"rid", 1}, {"enabled", "no"}},
             test::rejected(
                 "invalid args `enabled` for command `plugin:menu|set_enabled`: invalid type: string \"no\", expected a boolean")},
            {"is_checked", {{"rid", 2}}, json(true)},
            {"set_checked", {{"rid", 2}, {"checked", false}}, json(nullptr)},
            {"is_checked", {{"rid", 2}}, json(false)},
            {"is_checked",
             {{"rid", 1}},
             test::rejected("menu item 1 is a MenuItem; `is_checked` takes a Check")},
            {"set_checked",
             {{"rid", 1}, {"checked", true}},
             test::rejected("menu item 1 is a MenuItem; `set_checked` takes a Check")},
            {"set_accelerator", {{"rid", 1}, {"accelerator", "Ctrl+Shift+F5"}}, json(nullptr)},
            {"set_accelerator", {{"rid", 2}, {"accelerator", nullptr}}, json(nullptr)},
            {"set_accelerator",
             {{"rid", 1}, {"accelerator", "Ctrl+"}},
             test::rejected("invalid accelerator `Ctrl+`: unknown key `Ctrl`")},
            {"set_accelerator",
             {{"rid", 4}, {"accelerator", "Ctrl+K"}},
             test::rejected(
                 "menu item 4 is a Submenu; `set_accelerator` takes one of: MenuItem, Check, Icon")},
            {"plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, json(6)},
            {"new",
             {{"kind", "Icon"}, {"id", "pic"}, {"text", "Picture"}, {"icon", 6}},
             item(7, "pic", "Icon")},
            {"set_icon", {{"rid", 7}, {"icon", nullptr}}, json(nullptr)},
            {"set_icon", {{"rid", 7}, {"icon", 6}}, json(nullptr)},
            {"set_icon",
             {{"rid", 1}, {"icon", 6}},
             test::rejected("menu item 1 is a MenuItem; `set_icon` takes an Icon")},
            // Menus of the whole desktop session exist on macOS only: accepted, and nothing happens.
            {"set_as_app_menu", {{"rid", 5}}, json(nullptr)},
            {"set_as_help_menu_for_nsapp", {{"rid", 4}}, json(nullptr)},
            {"set_as_windows_menu_for_nsapp", {{"rid", 4}}, json(nullptr)},
            {"set_as_windows_menu_for_nsapp",
             {{"rid", 5}},
             test::rejected("menu item 5 is a Menu; `set_as_windows_menu_for_nsapp` takes a Submenu")},
        });
    auto main = b.window("main");
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->menu_bar);
    app.exit(0);
  });
}

TEST(MenuModule, AWindowMenuMirrorsTheItemsAndPicksReachThePages) {
  auto run = menu_run();
  std::optional<headless::WindowRecord> before, after, second;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    for (const char* label : {"main", "second"}) {
      ASSERT_TRUE(test::wait(b.invoke(label, "plugin:event|listen", json{{"event", "zv-fw://menu-event"}})));
    }
    run_steps(b, base_tree());
    run_steps(b, {{"set_as_window_menu", {{"rid", 5}}, json(nullptr)}});
    before = b.window("main");
    run_steps(b, {{"set_text", {{"rid", 1}, {"text", "Open file"}}, json(nullptr)}});
    EXPECT_TRUE(b.pick_menu_item("main", "wrap"));
    EXPECT_TRUE(b.pick_menu_item("main", "open"));
    // The pick turned the check item over, as the toolkit does.
    run_steps(b,
              {{"is_checked", {{"rid", 2}}, json(false)},
               {"popup", {{"rid", 4}, {"label", "second"}, {"at", {{"x", 10}, {"y", 20.5}}}}, json(nullptr)},
               {"popup", {{"rid", 5}, {"label", "second"}}, json(nullptr)}});
    EXPECT_FALSE(b.pick_menu_item("main", "file"));  // a submenu is opened, not picked
    ASSERT_TRUE(app.call_on_main([] {}));
    after = b.window("main");
    second = b.window("second");
    app.exit(0);
  });
  ASSERT_TRUE(before && after && second);
  ASSERT_TRUE(before->menu_bar);
  ASSERT_EQ(before->menu_bar->items.size(), 1u);
  const MenuItemView& file = before->menu_bar->items[0];
  EXPECT_EQ(file.kind, MenuItemView::Kind::Submenu);
  EXPECT_EQ(file.text, "File");
  ASSERT_EQ(file.items.size(), 3u);
  EXPECT_EQ(file.items[0].text, "Open");
  EXPECT_EQ(file.items[0].accelerator, (MenuAccelerator{.ctrl = true, .key = "o"}));
  EXPECT_EQ(file.items[1].kind, MenuItemView::Kind::Predefined);
  EXPECT_EQ(file.items[1].action, PredefinedAction::Separator);
  EXPECT_EQ(file.items[2].kind, MenuItemView::Kind::Check);
  EXPECT_TRUE(file.items[2].checked);

  // The bar follows the changes: the new text and the check item's new state.
  ASSERT_TRUE(after->menu_bar);
  EXPECT_EQ(after->menu_bar->items[0].items[0].text, "Open file");
  EXPECT_FALSE(after->menu_bar->items[0].items[2].checked);
  // Each pick reached every page as an event carrying the item's id.
  for (const auto* record : {&*after, &*second}) {
    ASSERT_EQ(record->evaluated.size(), 2u) << record->label;
    EXPECT_NE(record->evaluated[0].find(R"("zv-fw://menu-event","wrap")"), std::string::npos);
    EXPECT_NE(record->evaluated[1].find(R"("zv-fw://menu-event","open")"), std::string::npos);
  }
  EXPECT_TRUE(after->popups.empty());
  ASSERT_EQ(second->popups.size(), 2u);
  EXPECT_EQ(second->popups[0].at, (Position{10, 20}));
  EXPECT_EQ(second->popups[0].menu.items.size(), 3u);
  EXPECT_EQ(second->popups[1].at, std::nullopt);
  EXPECT_FALSE(second->menu_bar);
}

TEST(MenuModule, TheQuitItemEndsTheApplication) {
  auto run = menu_run();
  int code = run.run(
      [&](AppHandle, headless::HeadlessBackend& b) {
        run_steps(b, {{"create_default", json::object(), item(20, "20", "Menu")},
                      {"set_as_window_menu", {{"rid", 20}}, json(nullptr)},
                      {"text", {{"rid", 2}}, json("Quit")}});
        EXPECT_TRUE(b.pick_menu_item("main", "2"));
      },
      10s);
  EXPECT_EQ(code, 0);
}

TEST(MenuModule, ClosingARidDropsOnlyThePagesHandle) {
  auto run = menu_run();
  std::optional<headless::WindowRecord> main;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    run_steps(b, base_tree());
    run_steps(b,
              {
                  {"set_as_window_menu", {{"rid", 5}}, json(nullptr)},
                  {"plugin:resources|close", {{"rid", 1}}, json(nullptr)},
                  {"text", {{"rid", 1}}, test::rejected("menu or menu item not found: 1")},
                  {"plugin:resources|close", {{"rid", 1}}, test::rejected("resource id not found: 1")},
                  // The submenu still holds the item, and hands it out under a new rid.
                  {"items",
                   {{"rid", 4}},
                   json{item(6, "open", "MenuItem"), item(3, "3", "Predefined"), item(2, "wrap", "Check")}},
                  {"text", {{"rid", 6}}, json("Open")},
                  {"plugin:resources|close", {{"rid", 5}}, json(nullptr)},
                  {"set_text", {{"rid", 6}, {"text", "Still shown"}}, json(nullptr)},
              });
    main = b.window("main");
    app.exit(0);
  });
  ASSERT_TRUE(main && main->menu_bar);
  EXPECT_EQ(main->menu_bar->items[0].items[0].text, "Still shown");
}

TEST(MenuAccelerator, ReadsModifiersAndKeys) {
  struct Case {
    std::string text;
    std::expected<MenuAccelerator, std::string> expected;
  };
  auto keys = [](bool ctrl, bool alt, bool shift, bool super, std::string key) {
    return MenuAccelerator{.ctrl = ctrl, .alt = alt, .shift = shift, .super = super, .key = std::move(key)};
  };
  for (const auto& c : std::vector<Case>{
           {"CmdOrCtrl+Shift+Q", keys(true, false, true, false, "q")},
           {"ctrl+alt+delete", keys(true, true, false, false, "Delete")},
           {"Super+F12", keys(false, false, false, true, "F12")},
           {"Command+Option+Enter", keys(false, true, false, true, "Return")},
           {"Ctrl++", keys(true, false, false, false, "plus")},
           {"Ctrl+Plus", keys(true, false, false, false, "plus")},
           {"Shift+KeyA", keys(false, false, true, false, "a")},
           {"Alt+Digit7", keys(false, true, false, false, "7")},
           {"PageDown", keys(false, false, false, false, "Page_Down")},
           {"Ctrl+,", keys(true, false, false, false, "comma")},
           {"", std::unexpected(std::string("invalid accelerator ``: no key"))},
           {"F25", std::unexpected(std::string("invalid accelerator `F25`: unknown key `F25`"))},
           {"Ctrl+Shift",
            std::unexpected(std::string("invalid accelerator `Ctrl+Shift`: unknown key `Shift`"))},
           {"Hyper+K",
            std::unexpected(std::string("invalid accelerator `Hyper+K`: unknown modifier `Hyper`"))},
       }) {
    EXPECT_EQ(parse_accelerator(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace zv::fw
