// The menu module in the real GTK window: a page builds menus through the page interface, shows one as
// the window's menu bar and pops another up; both are real, mapped GTK widgets (a screenshot is kept in
// test-artifacts/), and picking items reaches the page as menu events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "framework/bridge/global_api_script.h"
#include "tests/framework/gtk_app.h"
#include "tests/framework/test_tables.h"
#include "tests/support/bound_child.h"

namespace zv::fw {
namespace {

using nlohmann::json;

// The page's calls run strictly in sequence, and the title is its one channel back to the test:
// bare "ready:" when every call succeeded, "ready:" plus the error otherwise, "done:" plus JSON
// after the third pick. The listener is registered before any menu is shown, so no pick can come
// too early for it. The second submenu starts as "Editing" and is renamed only after the bar is
// set, which makes its label show whether a live bar follows a change. The image is 2 by 2 pixels
// of 4 bytes, 16 values in all.
constexpr const char* kMenuPage = R"html(<!doctype html><meta charset="utf-8"><title></title><body><script>
(async function () {
  var fw = window.__ZV_FW__, m = fw.menu;
  try {
    var red = [];
    for (var i = 0; i < 4; i++) red.push(220, 30, 30, 255);
    var image = await fw.image.Image.create(red, 2, 2);
    var hello = await m.new({ kind: 'MenuItem', id: 'hello', text: 'Hello', accelerator: 'Ctrl+H' });
    var wrap = await m.new({ kind: 'Check', id: 'wrap', text: 'Wrap lines' });
    var pic = await m.new({ kind: 'Icon', id: 'pic', text: 'Picture', icon: image.rid });
    var file = await m.new({ kind: 'Submenu', id: 'file', text: 'File', items: [hello.rid, wrap.rid, pic.rid] });
    var copy = await m.new({ kind: 'Predefined', item: 'copy' });
    var edit = await m.new({ kind: 'Submenu', text: 'Editing', items: [copy.rid] });
    var bar = await m.new({ kind: 'Menu', items: [file.rid, edit.rid] });
    var picks = [];
    await fw.event.listen('zv-fw://menu-event', async function (e) {
      picks.push(e.payload);
      if (picks.length === 3) {
        var checked = await m.isChecked({ rid: wrap.rid });
        document.title = 'done:' + JSON.stringify({ picks: picks, wrapChecked: checked });
      }
    });
    await m.setAsWindowMenu({ rid: bar.rid });
    await m.setText({ rid: edit.rid, text: 'Edit' });  // the bar is built anew
    await m.popup({ rid: file.rid, at: { x: 60, y: 40 } });
    document.title = 'ready:';
  } catch (e) {
    document.title = 'ready:' + e;
  }
})();
</script></body>)html";

// The commands kMenuPage calls, spelled as the access table has them: setText in the page is
// "plugin:menu|set_text" here. A new call in the page needs its command added to this list.
std::vector<std::string> admitted() {
  std::vector<std::string> names{"plugin:image|new", "plugin:event|listen"};
  for (const char* c : {"new", "set_as_window_menu", "popup", "is_checked", "set_text"})
    names.push_back(std::string("plugin:menu|") + c);
  return names;
}

// Reads the text of a menu item of either shape: a label directly inside the item, or a box with
// the label as its last child, as an item with an icon has. An item with no child or another kind
// of child gives an empty string. A box must hold at least one widget, since its last entry is
// dereferenced.
std::string label_of(GtkWidget* item) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (GTK_IS_BOX(child)) {
    GList* parts = gtk_container_get_children(GTK_CONTAINER(child));
    child = GTK_WIDGET(g_list_last(parts)->data);
    // The list is a fresh copy that the caller frees; the widgets in it still belong to the
    // container.
    g_list_free(parts);
  }
  return GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "";
}

// Counts from zero and returns null when n is past the end. The widget is borrowed from the
// container, so callers must not unref it.
GtkWidget* nth_child(GtkWidget* container, guint n) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  auto* found = static_cast<GtkWidget*>(g_list_nth_data(children, n));
  g_list_free(children);
  return found;
}

// Finds the popup through its attachment to the window and takes the first menu if there are
// several. GTK owns this list, so it is not freed here, unlike the lists of children.
GtkWidget* popup_of(GtkWidget* window) {
  GList* menus = gtk_menu_get_for_attach_widget(window);
  return menus ? GTK_WIDGET(menus->data) : nullptr;
}

// What the window shows: its child box, with the menu bar above the web view, and the popup.
struct Shown {
  // While this is false the other fields about the bar keep their defaults, because they are
  // filled in only once a menu bar is found.
  bool bar_first = false;
  bool bar_mapped = false;
  bool web_view_below_bar = false;
  std::vector<std::string> bar_labels;
  bool popup_mapped = false;
  std::vector<std::string> popup_labels;
  bool popup_has_icon = false;
};

// Takes one snapshot and tolerates absent widgets, since it is polled while the menus are still
// appearing. It touches GTK directly, so the test runs it through on_web_view instead of calling
// it from the driver.
Shown shown(WebKitWebView* view) {
  Shown out;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(window));
  GtkWidget* bar = GTK_IS_BOX(box) ? nth_child(box, 0) : nullptr;
  if (bar && GTK_IS_MENU_BAR(bar)) {
    out.bar_first = true;
    out.bar_mapped = gtk_widget_get_mapped(bar) && gtk_widget_get_visible(bar);
    GtkAllocation bar_area, view_area;
    gtk_widget_get_allocation(bar, &bar_area);
    gtk_widget_get_allocation(GTK_WIDGET(view), &view_area);
    // With a bar at y 0 and 25 pixels high, the web view must start at 25 or lower. The height
    // check keeps a bar without an allocation from passing, as a view at 0 would then count as
    // below it.
    out.web_view_below_bar = bar_area.height > 0 && view_area.y >= bar_area.y + bar_area.height;
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* i = items; i; i = i->next) out.bar_labels.push_back(label_of(GTK_WIDGET(i->data)));
    g_list_free(items);
  }
  if (GtkWidget* popup = popup_of(window)) {
    // A GtkMenu sits in a toplevel of its own, so it is on screen only when both the menu and that
    // toplevel are mapped.
    out.popup_mapped = gtk_widget_get_mapped(popup) && gtk_widget_get_mapped(gtk_widget_get_toplevel(popup));
    GList* items = gtk_container_get_children(GTK_CONTAINER(popup));
    for (GList* i = items; i; i = i->next) out.popup_labels.push_back(label_of(GTK_WIDGET(i->data)));
    g_list_free(items);
    // Index 2 is "Picture", the third item of the File submenu; a box inside it means something is
    // packed beside the label.
    GtkWidget* pic = nth_child(popup, 2);
    out.popup_has_icon = pic && GTK_IS_BOX(gtk_bin_get_child(GTK_BIN(pic)));
  }
  return out;
}

// The lambda given to run.run drives the application while it runs and leaves what it saw in the
// locals declared before it; most checks follow once the run has ended.
TEST(GtkMenu, AWindowMenuBarAndAPopupAreShownAndPicksReachThePage) {
  test::GtkRun run({{"/menu.html", kMenuPage}});
  // The page works through window.__ZV_FW__, so the interface is switched on and its script
  // supplied before the run starts.
  run.context.config.global_page_interface = true;
  run.context.global_scripts = {std::string(global_api_script())};
  run.context.access_table = test::table_admitting(admitted(), {}, {"main"});
  run.builder.setup(test::opening({{.label = "main",
                                    .address = WindowAddress::app("menu.html"),
                                    .title = "Menu test",
                                    .inner_size = {640, 400}}}));
  std::string ready, report;
  // Empty means the call on the web view gave no result, which stays distinct from FALSE, where
  // GTK found no accelerator to handle the key.
  std::optional<gboolean> shortcut_taken;
  Shown seen;
  std::filesystem::path screenshot = std::filesystem::path(ZV_TEST_ARTIFACTS) / "gtk-menu-bar-and-popup.png";
  int code = run.run([&](AppHandle app) {
    auto window = *app.get_window("main");
    // Waiting for the prefix alone ends the wait on a page error too; the exact comparison after
    // the run then prints that error.
    ready = test::poll([&] { return test::page_title(window); },
                       [](const std::string& t) { return t.starts_with("ready:"); });
    // A failed read counts as nothing shown, so polling goes on until both the bar and the popup
    // are mapped.
    seen = test::poll([&] { return test::on_web_view(window, shown).value_or(Shown{}); },
                      [](const Shown& s) { return s.bar_mapped && s.popup_mapped; });
    std::filesystem::create_directories(screenshot.parent_path());
    // A picture left by an earlier run would otherwise satisfy the file check below.
    std::filesystem::remove(screenshot);
    // From the driver's thread, which ends before the test does (the helper forks on a lasting one).
    EXPECT_EQ(zv::test::run_bound({"import", "-window", "root", screenshot.string()}).value_or(-1), 0);
    // The user picks "Hello" in the popup, then "Wrap lines" in the menu bar's File menu, then presses
    // Ctrl+H, the shortcut of "Hello".
    shortcut_taken = test::on_web_view(window, [](WebKitWebView* view) {
      GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
      GtkWidget* popup = popup_of(toplevel);
      gtk_menu_item_activate(GTK_MENU_ITEM(nth_child(popup, 0)));
      // Activating an item from code only emits its signal and leaves the popup open, so it is
      // closed explicitly before the bar's menu is used.
      gtk_menu_shell_deactivate(GTK_MENU_SHELL(popup));
      GtkWidget* bar = nth_child(gtk_bin_get_child(GTK_BIN(toplevel)), 0);
      GtkWidget* file_menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(nth_child(bar, 0)));
      // Item 1 of File is "Wrap lines". It starts unchecked and is picked once, so the page must
      // later report it as checked.
      gtk_menu_item_activate(GTK_MENU_ITEM(nth_child(file_menu, 1)));
      return gtk_accel_groups_activate(G_OBJECT(toplevel), GDK_KEY_h, GDK_CONTROL_MASK);
    });
    // The title changes to "done:" only on the third pick, so a lost pick leaves "ready:" in the
    // report and the assertion on its prefix fails.
    report = test::poll([&] { return test::page_title(window); },
                        [](const std::string& t) { return t.starts_with("done:"); });
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(ready, "ready:");
  EXPECT_TRUE(seen.bar_first);
  EXPECT_TRUE(seen.bar_mapped);
  EXPECT_TRUE(seen.web_view_below_bar);
  // "Edit" rather than "Editing" shows that the bar was rebuilt after the rename.
  EXPECT_EQ(seen.bar_labels, (std::vector<std::string>{"File", "Edit"}));
  EXPECT_TRUE(seen.popup_mapped);
  EXPECT_EQ(seen.popup_labels, (std::vector<std::string>{"Hello", "Wrap lines", "Picture"}));
  EXPECT_TRUE(seen.popup_has_icon);
  // Asking for the size of an absent file would throw, so absence is turned into 0 and fails as an
  // ordinary expectation.
  EXPECT_GT(std::filesystem::exists(screenshot) ? std::filesystem::file_size(screenshot) : 0, 0u);
  EXPECT_EQ(shortcut_taken, std::optional<gboolean>(TRUE));
  ASSERT_TRUE(report.starts_with("done:")) << report;
  // Skips the 5 characters of "done:". Parsing without exceptions turns malformed text into a
  // discarded value, which equals no expected object. The order of picks matters: popup, menu bar,
  // shortcut.
  EXPECT_EQ(json::parse(report.substr(5), nullptr, false),
            (json{{"picks", {"hello", "wrap", "hello"}}, {"wrapChecked", true}}));
}

// Building the bar and measuring are separate steps: the page announces "ready:" once the bar is
// set, and measure stays a global function so the test can call it when layout is finished. A
// failed measurement travels inside the JSON as "error".
constexpr const char* kGeometryPage =
    R"html(<!doctype html><meta charset="utf-8"><title></title><body><script>
var fw = window.__ZV_FW__;
async function measure() {
  var out = {};
  try {
    out.position = await fw.webview.position();
    out.size = await fw.webview.size();
    out.inner = await fw.window.getCurrentWindow().innerSize();
  } catch (e) { out.error = e; }
  document.title = 'geometry:' + JSON.stringify(out);
}
(async function () {
  try {
    var item = await fw.menu.new({ kind: 'MenuItem', text: 'Item' });
    var file = await fw.menu.new({ kind: 'Submenu', text: 'File', items: [item.rid] });
    var bar = await fw.menu.new({ kind: 'Menu', items: [file.rid] });
    await fw.menu.setAsWindowMenu({ rid: bar.rid });
    document.title = 'ready:';
  } catch (e) { document.title = 'ready:' + e; }
})();
</script></body>)html";

// Compares two views of one layout: the allocations GTK reports and the geometry the page gets
// from the webview and window modules.
TEST(GtkMenu, TheWebViewModuleReportsTheWebViewBelowTheWindowsMenuBar) {
  test::GtkRun run({{"/geometry.html", kGeometryPage}});
  run.context.config.global_page_interface = true;
  run.context.global_scripts = {std::string(global_api_script())};
  run.context.access_table =
      test::table_admitting({"plugin:menu|new", "plugin:menu|set_as_window_menu",
                             "plugin:webview|webview_position", "plugin:webview|webview_size",
                             "plugin:window|inner_size"},
                            {}, {"main"});
  run.builder.setup(test::opening(
      {{.label = "main", .address = WindowAddress::app("geometry.html"), .inner_size = {640, 400}}}));
  std::string ready, report;
  // The allocations of the menu bar and the web view once GTK has laid them out (before that the bar
  // has the 1-pixel height of a widget never allocated).
  struct Layout {
    int bar_height = 0, view_y = -1, view_height = 0, window_height = 0;
    bool settled() const {
      // For example, a bar of 25, a view at y 25 with height 375 and a window of 400 is settled. A
      // view still 400 high is not, because 25 + 400 exceeds the window. The default values fail
      // the first condition, so a failed read never counts as settled.
      return bar_height > 1 && view_y == bar_height && bar_height + view_height == window_height;
    }
  };
  Layout layout;
  int code = run.run([&](AppHandle app) {
    auto window = *app.get_window("main");
    ready = test::poll([&] { return test::page_title(window); },
                       [](const std::string& t) { return t.starts_with("ready:"); });
    layout = test::poll(
        [&] {
          return test::on_web_view(window,
                                   [](WebKitWebView* view) {
                                     GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
                                     GtkWidget* bar = nth_child(gtk_bin_get_child(GTK_BIN(toplevel)), 0);
                                     GtkAllocation view_area;
                                     gtk_widget_get_allocation(GTK_WIDGET(view), &view_area);
                                     gint width = 0, height = 0;
                                     gtk_window_get_size(GTK_WINDOW(toplevel), &width, &height);
                                     // A first child that is not a menu bar is recorded as height
                                     // 0, which keeps the poll going.
                                     return Layout{GTK_IS_MENU_BAR(bar) ? gtk_widget_get_allocated_height(bar)
                                                                        : 0,
                                                   view_area.y, view_area.height, height};
                                   })
              .value_or(Layout{});
        },
        [](const Layout& l) { return l.settled(); });
    // Measuring starts only after the layout has settled, so the page's numbers and the stored
    // allocations describe the same state. The result comes back through the title.
    ASSERT_TRUE(window.eval("measure()"));
    report = test::poll([&] { return test::page_title(window); },
                        [](const std::string& t) { return t.starts_with("geometry:"); });
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(ready, "ready:");
  // The poll hands back a layout, not whether its condition was met, so the condition is tested
  // again before the numbers are used.
  ASSERT_TRUE(layout.settled()) << layout.bar_height << " " << layout.view_y << " " << layout.view_height;
  int bar_height = layout.bar_height, view_height = layout.view_height;
  ASSERT_TRUE(report.starts_with("geometry:")) << report;
  // Skips the 9 characters of "geometry:".
  json geometry = json::parse(report.substr(9), nullptr, false);
  ASSERT_FALSE(geometry.contains("error")) << geometry;
  // Under Xvfb the scale factor is 1: physical pixels are logical ones.
  EXPECT_EQ(geometry["position"], (json{{"x", 0}, {"y", bar_height}}));
  // The width is compared with the page's own inner width, the height with GTK's allocation for
  // the view.
  EXPECT_EQ(geometry["size"], (json{{"width", geometry["inner"]["width"]}, {"height", view_height}}));
  // The window's inner height includes the menu bar: a bar of 25 and a view of 375 must give 400.
  EXPECT_EQ(geometry["inner"]["height"].get<int>(), bar_height + view_height);
}

}  // namespace
}  // namespace zv::fw
