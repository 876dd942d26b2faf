// The GTK backend in a real window under a private Xvfb with a window manager.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "tests/framework/gtk_app.h"

namespace zv::fw {
namespace {

using test::GtkRun;
using test::poll;

// The page reports, through its title, whether the window's script ran before its own first script, and
// whether a frame inside it saw the script too (it must not: scripts run in the top frame only).
constexpr const char* kOrderPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><script>
window.pageSawInit = window.__initRan === true;
</script></head><body>
<iframe srcdoc="<script>parent.frameSawInit = (window.__initRan === true);</script>"
        onload="document.title = 'init-before-page:' + window.pageSawInit + ' frame-saw-init:' + window.frameSawInit"></iframe>
</body></html>)";

// The page writes its title in the frame's load handler, after its own head script and the script
// inside the frame have both run, so one string carries both answers. The test then asks for a
// size below the minimum and records where the window stops.
TEST(GtkWindow, InitScriptsRunInTheTopFrameBeforeThePagesOwnAndTheMinimumSizeHolds) {
  GtkRun run({{"/order.html", kOrderPage}});
  std::string title, address;
  Size shrunk{};
  run.builder.setup(test::opening({{.label = "main",
                                    .address = WindowAddress::app("order.html"),
                                    .inner_size = {900, 700},
                                    .min_inner_size = Size{480, 360},
                                    .initialization_scripts = {"window.__initRan = true;"}}}));
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    title = test::wait_for_title(w);
    address = w.url().value_or("");
    // 100 by 100 lies under the minimum in both directions. A failed ASSERT in this lambda leaves
    // the lambda alone, not the test, and skips app.exit(0); the recorded values are therefore
    // judged after the run, beginning with the exit code.
    ASSERT_TRUE(w.set_size({100, 100}));
    // The condition accepts any size at or below the minimum, not just 480 by 360. The starting
    // 900 by 700 keeps the poll waiting, while a window that shrank too far, say to 100 by 100,
    // ends it and fails the exact comparison below.
    shrunk = poll([&] { return w.inner_size().value_or(Size{}); },
                  [](Size s) { return s.width <= 480 && s.height <= 360; }, std::chrono::milliseconds(3000));
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(title, "init-before-page:true frame-saw-init:false");
  EXPECT_EQ(address, "zv-app://localhost/order.html");
  EXPECT_EQ(shrunk, (Size{480, 360}));
}

TEST(GtkWindow, AMaximizedWindowRestoresToItsInnerSize) {
  GtkRun run({{"/index.html", "<!doctype html><title>blank</title>"}});
  // Both flags start at the value that fails the test, so a run that stops early cannot pass by
  // its defaults.
  bool maximized_at_start = false, maximized_after = true;
  Size while_maximized{}, restored{};
  run.builder.setup(test::opening({{.label = "main",
                                    .title = "Velto",
                                    .inner_size = {800, 500},
                                    .min_inner_size = Size{480, 360},
                                    .maximized = true}}));
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    // A query that fails counts as "not there yet": false here, true in the poll after
    // unmaximize(). An error can prolong the wait but not satisfy it.
    maximized_at_start = poll([&] { return w.is_maximized().value_or(false); }, [](bool m) { return m; });
    // A maximized state does not prove that the size has followed, so the size is polled on its
    // own. The limit of 1000 lies above the 800 asked for, so the normal width cannot meet it.
    while_maximized =
        poll([&] { return w.inner_size().value_or(Size{}); }, [](Size s) { return s.width > 1000; });
    ASSERT_TRUE(w.unmaximize());
    maximized_after = poll([&] { return w.is_maximized().value_or(true); }, [](bool m) { return !m; });
    // Waits for the exact size, since the window may still report its maximized size just after
    // the state has changed.
    restored = poll([&] { return w.inner_size().value_or(Size{}); },
                    [](Size s) {
                      return s == Size{800, 500};
                    });
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_TRUE(maximized_at_start);
  EXPECT_GT(while_maximized.width, 1000u);
  EXPECT_GT(while_maximized.height, 700u);
  EXPECT_FALSE(maximized_after);
  EXPECT_EQ(restored, (Size{800, 500}));
}

// The same facts that the headless backend reports (window_handle_test): a window shown takes the focus
// unless it was made not to, centring places the frame in the middle of the work area, and a full-screen
// window fills the display.
TEST(GtkWindow, ShownWindowsTakeTheFocusUnlessMadeNotToCentringAndFullScreen) {
  GtkRun run({{"/index.html", "<!doctype html><title>blank</title>"}});
  bool focused_on_show = false, other_focused_on_show = true, first_kept_focus = false;
  Position centred{}, expected_centre{};
  Size full{}, display{};
  int code = run.run([&](AppHandle app) {
    WindowOptions o;
    o.label = "a";
    o.inner_size = {700, 500};
    // Created hidden, so that the focus polled below follows from show() and not from the
    // creation.
    o.visible = false;
    WindowHandle w = *app.create_window(std::move(o));
    ASSERT_TRUE(w.show());
    focused_on_show = poll([&] { return w.is_focused().value_or(false); }, [](bool f) { return f; });

    auto work = test::on_web_view(w, [](WebKitWebView* view) {
      GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
      // Puts the window in the corner first, so that center() has a real distance to cover.
      gtk_window_move(GTK_WINDOW(top), 0, 0);
      GdkDisplay* shown_on = gtk_widget_get_display(top);
      GdkRectangle area{}, whole{};
      GdkMonitor* monitor = gdk_display_get_monitor_at_window(shown_on, gtk_widget_get_window(top));
      // The work area leaves out panels and docks and is the base for centring; the monitor's
      // whole geometry is what a full-screen window must cover.
      gdk_monitor_get_workarea(monitor, &area);
      gdk_monitor_get_geometry(monitor, &whole);
      return std::pair{area, whole};
    });
    ASSERT_TRUE(work);
    display = {static_cast<std::uint32_t>(work->second.width),
               static_cast<std::uint32_t>(work->second.height)};
    // The move must have arrived before center() is called, or a late move could undo the
    // centring.
    ASSERT_EQ(poll([&] { return w.outer_position().value_or(Position{}); },
                   [](Position p) {
                     return p == Position{0, 0};
                   }),
              (Position{0, 0}));
    ASSERT_TRUE(w.center());
    // Centring counts the outer size, with the window manager's frame. In a work area that starts
    // at x = 0 and is 1280 wide, a frame 700 wide goes to (1280 - 700) / 2 = 290. The casts keep
    // the subtraction signed: with unsigned widths, a frame wider than the area would wrap to a
    // huge number instead of going negative.
    Size outer = w.outer_size().value_or(Size{});
    expected_centre = {work->first.x + (work->first.width - static_cast<int>(outer.width)) / 2,
                       work->first.y + (work->first.height - static_cast<int>(outer.height)) / 2};
    centred = poll([&] { return w.outer_position().value_or(Position{}); },
                   [&](Position p) { return p == expected_centre; });

    ASSERT_TRUE(w.set_fullscreen(true));
    full = poll([&] { return w.inner_size().value_or(Size{}); }, [&](Size s) { return s == display; });
    ASSERT_TRUE(w.set_fullscreen(false));
    // Lets the normal size return before the second window opens, so that leaving full screen does
    // not mix with the focus check. The result of this poll is not asserted.
    poll([&] { return w.inner_size().value_or(Size{}); }, [](Size s) { return s == Size{700, 500}; });

    WindowOptions quiet;
    quiet.label = "b";
    quiet.visible = false;
    // This is the setting under test: the first window, made without it, is expected to take the
    // focus when shown.
    quiet.focused = false;
    WindowHandle b = *app.create_window(std::move(quiet));
    ASSERT_TRUE(b.show());
    poll([&] { return b.is_visible().value_or(false); }, [](bool v) { return v; });
    // Give a wrong focus time to arrive.
    poll([&] { return b.is_focused().value_or(false); }, [](bool f) { return f; },
         std::chrono::milliseconds(1500));
    // Each fallback is the failing value: if a query returns an error, b counts as focused and the
    // first window as not focused.
    other_focused_on_show = b.is_focused().value_or(true);
    first_kept_focus = w.is_focused().value_or(false);
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_TRUE(focused_on_show);
  EXPECT_EQ(centred, expected_centre);
  EXPECT_EQ(full, display);
  EXPECT_FALSE(other_focused_on_show);
  EXPECT_TRUE(first_kept_focus);
}

// The page fetches from its own origin and reports status and type of each answer in its title.
constexpr const char* kFetchPage = R"(<!doctype html><meta charset="utf-8"><script>
Promise.all(['/data.json', '/missing.html', '/index.html'].map(p =>
  fetch(p).then(r => r.text().then(t => p + ' ' + r.status + ' ' + r.headers.get('content-type') + ' ' + t.length))
          .catch(e => p + ' failed ' + e)))
  .then(lines => { document.title = lines.join(' | ') + ' | ' + document.characterSet + ' ' + document.body.textContent; });
</script><body>Велто</body>)";

TEST(GtkWindow, TheLocalSchemeServesTheEmbeddedPagesAndAnswers404ForOtherKeys) {
  GtkRun run({{"/index.html", kFetchPage}, {"/data.json", R"({"a":1})"}});
  std::string title;
  run.builder.setup(test::opening({test::window_named("main")}));
  int code = run.run([&](AppHandle app) {
    // The page sets its title once, after all three fetches have settled, so the first title seen
    // is already the complete report.
    title = test::wait_for_title(*app.get_window("main"));
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  // The page's length in the script's UTF-16 units: each of its five Cyrillic letters is two bytes.
  std::string page_length = std::to_string(std::string(kFetchPage).size() - 5);
  // Promise.all keeps the order of the request list whichever answer comes first, so the text is
  // fixed. The JSON {"a":1} is 7 characters long and the 404 has an empty body, hence 0. The last
  // part shows that the page itself was decoded as UTF-8.
  EXPECT_EQ(title,
            "/data.json 200 application/json; charset=utf-8 7 | /missing.html 404 text/plain 0 | "
            "/index.html 200 text/html; charset=utf-8 " +
                page_length + " | UTF-8 Велто");
}

// Navigations to addresses of the scheme: only the local host, without port or user, serves, and only
// the keys of the table; dot segments are resolved by the address parser before the request, so they
// never leave the table.
TEST(GtkWindow, TheLocalSchemeServesNoOtherHostAndNothingOutsideTheTable) {
  GtkRun run({{"/index.html", "<!doctype html><title>index</title>"},
              {"/a/b.html", "<!doctype html><title>a-b</title>"}});
  struct Case {
    const char* address;
    const char* title;  // empty: refused
  };
  // The two addresses with dot segments both become /index.html, the second because the parser
  // also reads %2e and %2E as dots. A doubled slash, %2F and a backslash are not turned into a
  // single plain slash, so those paths match no key of the table.
  const std::vector<Case> cases{
      {"zv-app://localhost/a/b.html", "a-b"},
      {"zv-app://other/index.html", ""},
      {"zv-app://localhost:8080/index.html", ""},
      {"zv-app://user@localhost/index.html", ""},
      {"zv-app://127.0.0.1/index.html", ""},
      {"zv-app:///index.html", ""},
      {"zv-app://localhost/a/../index.html", "index"},
      {"zv-app://localhost/%2e%2e/%2E%2E/index.html", "index"},
      {"zv-app://localhost//index.html", ""},
      {"zv-app://localhost/a%2Fb.html", ""},
      {"zv-app://localhost/a\\b.html", ""},
  };
  std::vector<std::string> titles;
  run.builder.setup(test::opening({test::window_named("main")}));
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    // The window's first page must have finished, or its load could overlap with the first case.
    test::wait_for_title(w);
    for (const auto& c : cases) {
      // A page of its own before each case, so that a refused load cannot show the title before it.
      ASSERT_TRUE(w.navigate("about:blank"));
      poll(
          [&] {
            return test::on_web_view(w, [](WebKitWebView* v) { return !webkit_web_view_is_loading(v); })
                .value_or(false);
          },
          [](bool done) { return done; });
      ASSERT_TRUE(w.navigate(c.address));
      // Not loading is not enough: that also holds for the blank page before the new load has
      // begun. The address must have left about:blank as well. It can be null, and is tested for
      // that before a string_view is built from it, which needs a real string.
      auto settled = [&] {
        return test::on_web_view(w,
                                 [](WebKitWebView* v) {
                                   const gchar* uri = webkit_web_view_get_uri(v);
                                   return !webkit_web_view_is_loading(v) && uri &&
                                          std::string_view(uri) != "about:blank";
                                 })
            .value_or(false);
      };
      poll(settled, [](bool done) { return done; });
      // One title is stored for each case, refused or not, so that titles and cases share their
      // indexes.
      titles.push_back(test::page_title(w));
    }
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  // A failed ASSERT in the drive lambda would leave fewer titles than cases, and the loop below
  // would then read past the end.
  ASSERT_EQ(titles.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(titles[i], cases[i].title) << cases[i].address;
}

TEST(GtkWindow, TheWindowCarriesTheDefaultIconAndTheAppEndsWhenTheUserClosesItsLastWindow) {
  GtkRun run({{"/index.html", "<!doctype html><title>blank</title>"}});
  int icon_width = 0;
  run.builder.setup(test::opening({test::window_named("main")}));
  // There is no app.exit() here: the run ends, with code 0, because its last window closes.
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    // The result tells the failures apart: -1 when the call on the web view failed, 0 when the
    // window has no icon.
    icon_width = test::on_web_view(w, [](WebKitWebView* view) {
                   GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
                   GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(top));
                   return icon ? gdk_pixbuf_get_width(icon) : 0;
                 }).value_or(-1);
    // As the window manager's close button does: a delete request, which closes the window.
    test::on_web_view(w, [](WebKitWebView* view) {
      gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))));
      return 0;
    });
  });
  EXPECT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(icon_width, 16);
}

TEST(GtkWindow, NavigateEvalAndClearBrowsingData) {
  GtkRun run({{"/index.html", "<!doctype html><title>first</title>"},
              {"/second.html", "<!doctype html><title>second</title>"}});
  std::string after_navigate, after_eval;
  // Both results start as errors, so a call that is not reached fails the test with "not run".
  std::expected<void, Error> cleared = std::unexpected(Error("not run"));
  std::expected<void, Error> cleared_on_main = std::unexpected(Error("not run"));
  run.builder.setup(test::opening({test::window_named("main")}));
  int code = run.run([&](AppHandle app) {
    WindowHandle w = *app.get_window("main");
    test::wait_for_title(w);
    ASSERT_TRUE(w.navigate("zv-app://localhost/second.html"));
    // The old page can still answer with "first" for a while, so the poll waits for the new title
    // and not just for some title.
    after_navigate =
        poll([&] { return test::page_title(w); }, [](const std::string& t) { return t == "second"; });
    ASSERT_TRUE(w.eval("document.title = 'changed by eval'"));
    after_eval = poll([&] { return test::page_title(w); },
                      [](const std::string& t) { return t == "changed by eval"; });
    cleared = w.clear_browsing_data();
    // Clears once more from within a main-thread callback. The main loop cannot turn while the
    // callback runs, so a clear that merely waited for the loop would hang here, though it works
    // from the drive lambda.
    ASSERT_TRUE(app.call_on_main([&] { cleared_on_main = w.clear_browsing_data(); }));
    app.exit(0);
  });
  ASSERT_EQ(code, 0) << run.build_error;
  EXPECT_EQ(after_navigate, "second");
  EXPECT_EQ(after_eval, "changed by eval");
  // The message is evaluated only when the expectation fails, which matters because error() may
  // not be called on a result that holds success.
  EXPECT_TRUE(cleared) << cleared.error().message;
  EXPECT_TRUE(cleared_on_main) << cleared_on_main.error().message;
}

}  // namespace
}  // namespace zv::fw
