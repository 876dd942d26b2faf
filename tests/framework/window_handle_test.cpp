// Windows on the headless backend: creation from the options, requests through handles from any thread,
// window events.
#include <gtest/gtest.h>

#include <thread>

#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

// The windows are made in the setup callback, so they already exist when the body of run looks
// them up by label. The body copies their records out and ends the application, and the checks
// then work on those copies.
TEST(WindowCreation, TheOptionsMakeTheWindow) {
  test::HeadlessRun run;
  run.context.config.global_page_interface = true;
  run.context.global_scripts = {"/*page interface*/"};
  run.builder.setup([](AppHandle app) -> std::expected<void, Error> {
    WindowOptions o = test::window_named("main");
    o.address = WindowAddress::app("index.html");
    o.title = "Velto";
    o.inner_size = {1280, 800};
    o.min_inner_size = Size{480, 360};
    o.maximized = true;
    o.initialization_scripts = {"/*own 1*/", "/*own 2*/"};
    ZV_TRY(app.create_window(std::move(o)));
    WindowOptions hidden = test::window_named("private-1");
    hidden.visible = false;
    // One pixel of four bytes, width 1 times height 1 times 4, with values unlike the default
    // icon's, so the check can tell which of the two the window got.
    hidden.icon = Icon{.width = 1, .height = 1, .rgba = {9, 9, 9, 9}};
    ZV_TRY(app.create_window(std::move(hidden)));
    return {};
  });
  std::optional<headless::WindowRecord> main, hidden;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    main = b.window("main");
    hidden = b.window("private-1");
    app.exit(0);
  });
  // Looking up a label can come back empty, so this must stop the test before the records are
  // dereferenced below.
  ASSERT_TRUE(main && hidden);
  // The relative path given to WindowAddress::app comes out as a full address under the
  // application's own scheme.
  EXPECT_EQ(main->address, "zv-app://localhost/index.html");
  EXPECT_EQ(main->title, "Velto");
  EXPECT_EQ(main->inner_size, (Size{1280, 800}));
  EXPECT_EQ(main->min_inner_size, (Size{480, 360}));
  EXPECT_TRUE(main->maximized);
  EXPECT_TRUE(main->visible);
  EXPECT_TRUE(main->focused);
  EXPECT_EQ(main->icon.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));  // the context's default icon
  // The framework's internals first, then the page interface, then the window's own, in order.
  ASSERT_EQ(main->page_scripts.size(), 4u);
  // The internals script is only searched for its global name, as its text is not spelled out
  // here. The three scripts after it are short literals and are compared exactly.
  EXPECT_NE(main->page_scripts[0].find("__ZV_FW_INTERNALS__"), std::string::npos);
  EXPECT_EQ(std::vector(main->page_scripts.begin() + 1, main->page_scripts.end()),
            (std::vector<std::string>{"/*page interface*/", "/*own 1*/", "/*own 2*/"}));
  EXPECT_FALSE(hidden->visible);
  EXPECT_EQ(hidden->icon.rgba, (std::vector<std::uint8_t>{9, 9, 9, 9}));
}

TEST(WindowCreation, WithoutThePageInterfaceOnlyTheWindowsOwnScriptsRun) {
  test::HeadlessRun run;
  run.context.config.global_page_interface = false;
  // The script is still supplied here, so its absence from the window shows that the configuration
  // switch decides, not an empty list.
  run.context.global_scripts = {"/*page interface*/"};
  std::optional<headless::WindowRecord> main;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    WindowOptions o = test::window_named("main");
    o.initialization_scripts = {"/*own*/"};
    ASSERT_TRUE(app.create_window(std::move(o)));
    main = b.window("main");
    app.exit(0);
  });
  // An ASSERT that fails inside the callback leaves only the callback, so the test body has to
  // check again that a record was taken.
  ASSERT_TRUE(main);
  ASSERT_EQ(main->page_scripts.size(), 2u);
  EXPECT_NE(main->page_scripts[0].find("__ZV_FW_INTERNALS__"), std::string::npos);
  EXPECT_EQ(main->page_scripts[1], "/*own*/");
}

TEST(WindowCreation, BadAndTakenLabelsAreRefused) {
  test::HeadlessRun run;
  std::vector<std::pair<std::string, bool>> outcomes;
  run.run([&](AppHandle app, auto&) {
    // The order matters: the second "main" is refused because the first one holds the label. The
    // rest probe the allowed characters: letters, digits, hyphen, slash, colon and underscore
    // pass, while an empty label, a space and letters outside ASCII do not.
    for (std::string label : {"main", "main", "", "My Game", "zelvi-battle-1", "a/b:c_d", "ünï"}) {
      // Only success or failure is kept and the returned handle is dropped at once. The window
      // does not depend on that handle, or the second "main" would find its label free.
      outcomes.emplace_back(label, app.create_window(test::window_named(label)).has_value());
    }
    app.exit(0);
  });
  EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, bool>>{{"main", true},
                                                                 {"main", false},
                                                                 {"", false},
                                                                 {"My Game", false},
                                                                 {"zelvi-battle-1", true},
                                                                 {"a/b:c_d", true},
                                                                 {"ünï", false}}));
}

// A chain of requests on one window, where each getter must already see the effect of the setter
// before it. What has no getter call here, such as full screen and decorations, is checked on the
// record afterwards.
TEST(WindowRequests, HandlesActOnTheWindowFromAnyThread) {
  test::HeadlessRun run;
  run.builder.setup([](AppHandle app) -> std::expected<void, Error> {
    WindowOptions o = test::window_named("main");
    o.min_inner_size = Size{480, 360};
    (void)app.create_window(std::move(o));
    return {};
  });
  std::optional<headless::WindowRecord> after;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    WindowHandle w = *app.get_window("main");
    EXPECT_EQ(w.url(), "zv-app://localhost/index.html");
    // Each side is limited on its own: the width of 100 is raised to the minimum of 480, while the
    // height of 1000 is above 360 and stays.
    ASSERT_TRUE(w.set_size({100, 1000}));
    EXPECT_EQ(w.inner_size(), (Size{480, 1000}));  // never below the minimum
    ASSERT_TRUE(w.maximize());
    EXPECT_EQ(w.is_maximized(), true);
    // The window is maximized at this point, so the toggle has to restore it. Without the maximize
    // above, the same call would be expected to do the opposite.
    ASSERT_TRUE(w.toggle_maximize());
    EXPECT_EQ(w.is_maximized(), false);
    ASSERT_TRUE(w.set_fullscreen(true));
    ASSERT_TRUE(w.set_decorations(false));
    ASSERT_TRUE(w.set_title("T"));
    EXPECT_EQ(w.title(), "T");
    ASSERT_TRUE(w.hide());
    EXPECT_EQ(w.is_visible(), false);
    ASSERT_TRUE(w.navigate("https://app.example/next"));
    EXPECT_EQ(w.url(), "https://app.example/next");
    ASSERT_TRUE(w.eval("1+1"));
    ASSERT_TRUE(w.clear_browsing_data());
    // Copied after the last request and before the exit, so the record must already hold the
    // effects of all the requests above.
    after = b.window("main");
    app.exit(0);
  });
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->fullscreen);
  EXPECT_FALSE(after->decorations);
  // Only the later navigation is listed. The address the window was opened with does not count as
  // one.
  EXPECT_EQ(after->navigations, std::vector<std::string>{"https://app.example/next"});
  EXPECT_EQ(after->evaluated, std::vector<std::string>{"1+1"});
  EXPECT_EQ(after->data_clears, 1u);
}

// What a window reports about itself after one step. Equality lets a whole sequence of steps be
// compared at once, and the stream operator lets GoogleTest print a mismatch in readable form
// instead of as raw bytes.
struct Seen {
  Size inner, outer;
  Position position;
  bool focused;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "inner " << s.inner.width << "x" << s.inner.height << " outer " << s.outer.width << "x"
               << s.outer.height << " at " << s.position.x << "," << s.position.y
               << (s.focused ? " focused" : "");
  }
};

// What a GTK window under a window manager reports after each step (gtk_window_test checks the same on
// the real toolkit): the headless display is 1920 by 1080, all of it work area.
TEST(WindowRequests, SizesPositionsAndFocusFollowTheStateAsAToolkitWindowReportsThem) {
  test::HeadlessRun run;
  std::vector<std::pair<std::string, Seen>> seen;
  // Both flags start at the value that fails the test, so a body that stops early cannot pass by
  // accident.
  bool other_focused_on_show = true, first_kept_focus = false;
  run.run([&](AppHandle app, headless::HeadlessBackend&) {
    WindowOptions o = test::window_named("a");
    o.inner_size = {700, 500};
    // Created hidden so that showing the window is a step of its own, with the first reading taken
    // after it.
    o.visible = false;
    WindowHandle w = *app.create_window(std::move(o));
    // A getter that answers with an error is noted as a zero size, the position -1,-1 or no focus.
    // None of these occurs in the expected rows, so a failed getter shows up as a mismatch. The
    // position cannot fall back to 0,0, because that is a valid expected place.
    auto note = [&](std::string step) {
      seen.emplace_back(step,
                        Seen{w.inner_size().value_or(Size{}), w.outer_size().value_or(Size{}),
                             w.outer_position().value_or(Position{-1, -1}), w.is_focused().value_or(false)});
    };
    ASSERT_TRUE(w.show());
    note("shown");
    // Centring on the 1920 by 1080 display puts the 700 by 500 window at (1920 - 700) / 2 = 610
    // and (1080 - 500) / 2 = 290.
    ASSERT_TRUE(w.center());
    note("centred");
    ASSERT_TRUE(w.maximize());
    note("maximized");
    // Leaving the maximized state, and full screen further down, must bring back both the size and
    // the centred position, not the 0,0 the window had when first shown.
    ASSERT_TRUE(w.unmaximize());
    note("restored");
    ASSERT_TRUE(w.set_fullscreen(true));
    note("full screen");
    ASSERT_TRUE(w.set_fullscreen(false));
    note("windowed");

    WindowOptions quiet = test::window_named("b");
    quiet.visible = false;
    // With this option off, showing the second window must neither give it the focus nor take the
    // focus from the first.
    quiet.focused = false;
    WindowHandle b = *app.create_window(std::move(quiet));
    ASSERT_TRUE(b.show());
    // The fallbacks are chosen so that an error counts against the test: true where false is
    // expected, and false where true is expected.
    other_focused_on_show = b.is_focused().value_or(true);
    first_kept_focus = w.is_focused().value_or(false);
    app.exit(0);
  });
  // Inner and outer sizes are equal in each expected state, so the headless window has no frame
  // around its content.
  Seen windowed{{700, 500}, {700, 500}, {610, 290}, true};
  Seen whole{{1920, 1080}, {1920, 1080}, {0, 0}, true};
  EXPECT_EQ(seen,
            (std::vector<std::pair<std::string, Seen>>{{"shown", {{700, 500}, {700, 500}, {0, 0}, true}},
                                                       {"centred", windowed},
                                                       {"maximized", whole},
                                                       {"restored", windowed},
                                                       {"full screen", whole},
                                                       {"windowed", windowed}}));
  EXPECT_FALSE(other_focused_on_show);
  EXPECT_TRUE(first_kept_focus);
}

TEST(WindowRequests, ClearingBrowsingDataWorksFromTheMainThreadToo) {
  test::HeadlessRun run;
  // Starts as an error, since a default expected value would mean success and the test would pass
  // even if the routine never ran.
  std::expected<void, Error> cleared = std::unexpected(Error("not run"));
  run.run([&](AppHandle app, headless::HeadlessBackend&) {
    ASSERT_TRUE(app.create_window(test::window_named("main")));
    // The routine occupies the main thread while it asks for the clearing. A request that queued
    // itself for the main loop and waited for the answer would never return here.
    auto on_main = app.call_on_main([&] { cleared = app.get_window("main")->clear_browsing_data(); });
    ASSERT_TRUE(on_main);
    app.exit(0);
  });
  EXPECT_TRUE(cleared);
}

TEST(WindowRequests, AClosedWindowAnswersWithAnError) {
  test::HeadlessRun run;
  // Both start out as successes, so the failures checked below can only come from the calls on the
  // closed window.
  std::expected<void, Error> shown, routine;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(app.create_window(test::window_named("one")));
    // The second window keeps the application running after the first is closed, so the handle is
    // asked while the main loop is still there to answer.
    ASSERT_TRUE(app.create_window(test::window_named("two")));
    // The handle is taken before the close and outlives its window. Later calls on it must return
    // an error that names the label.
    WindowHandle one = *app.get_window("one");
    ASSERT_TRUE(b.close_by_user("one"));
    shown = one.show();
    routine = one.with_webview([](NativeWebView) {});
    app.exit(0);
  });
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().message, "the window `one` is closed");
  EXPECT_FALSE(routine);
}

// The user closes the window while a request from another thread waits in the main loop's queue: the
// request runs after the close and answers that the window is closed; the loop goes on for the other one.
TEST(WindowRequests, ARequestQueuedWhenTheUserClosesTheWindowAnswersThatItIsClosed) {
  test::HeadlessRun run;
  std::expected<Size, Error> size = Size{};
  std::expected<void, Error> resized;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(app.create_window(test::window_named("one")));
    ASSERT_TRUE(app.create_window(test::window_named("two")));
    WindowHandle one = *app.get_window("one");
    // Declared outside the routine so that it can be joined after the routine has returned. A join
    // inside would block the main thread, which the caller needs for its answer.
    std::thread caller;
    // While this routine runs, the main loop cannot get to the queue. The resize asked for by the
    // other thread therefore waits until the window has been closed and the routine has ended.
    ASSERT_TRUE(app.call_on_main([&] {
      caller = std::thread([&] {
        // The first call waits for its answer, so the second is made only after the close. One
        // covers a request already queued at that moment, the other a request that comes later.
        resized = one.set_size({640, 480});
        size = one.inner_size();
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the request is queued by now
      ASSERT_TRUE(b.close_by_user("one"));
    }));
    // Both results are written by the other thread, so they may be read only after the join. It
    // also comes before the exit, while the loop can still answer.
    caller.join();
    app.exit(0);
  });
  ASSERT_FALSE(resized);
  EXPECT_EQ(resized.error().message, "the window `one` is closed");
  ASSERT_FALSE(size);
  EXPECT_EQ(size.error().message, "the window `one` is closed");
}

TEST(WindowEvents, ListenersHearFocusChangesOnTheMainThreadAndTheEnd) {
  test::HeadlessRun run;
  std::vector<std::pair<WindowEvent::Kind, bool>> heard;
  bool all_on_main = true;
  bool routine_ran_on_main = false;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    WindowOptions o = test::window_named("main");
    // Created without the focus, so that the first change the listener hears is the one the
    // simulated user makes.
    o.focused = false;
    WindowHandle w = *app.create_window(std::move(o));
    // The handle to the application is captured by value because the listener is still called for
    // the window's end, when the body of run may have returned. What it captures by reference
    // belongs to the test and outlives the run.
    ASSERT_TRUE(w.on_event([&, app](const WindowEvent& e) {
      all_on_main = all_on_main && app.is_main_thread();
      heard.emplace_back(e.kind, e.focused);
    }));
    ASSERT_TRUE(b.set_focus_by_user("main", true));
    ASSERT_TRUE(b.set_focus_by_user("main", false));
    std::promise<void> ran;
    ASSERT_TRUE(w.with_webview([&, app](NativeWebView) {
      routine_ran_on_main = app.is_main_thread();
      ran.set_value();
    }));
    // The routine has to finish before the window is closed, since a closed window answers such a
    // request with an error.
    ran.get_future().wait();
    // There is no call to exit here: closing the only window ends the run.
    ASSERT_TRUE(w.close());
  });
  EXPECT_TRUE(all_on_main);
  EXPECT_TRUE(routine_ran_on_main);
  using K = WindowEvent::Kind;
  // The exact list also shows that creating the window reported no focus event, and that the end
  // comes last, with its focus flag false.
  EXPECT_EQ(heard,
            (std::vector<std::pair<K, bool>>{{K::Focus, true}, {K::Focus, false}, {K::Destroyed, false}}));
}

TEST(Events, EmitReachesEveryOpenWindowsListeningPage) {
  test::HeadlessRun run;
  // Both labels need a grant for the listen command, because the table admits a command per
  // window. The empty list leaves out remote origins, so only local pages are admitted.
  run.context.access_table = test::table_admitting({"plugin:event|listen"}, {}, {"one", "two"});
  std::optional<headless::WindowRecord> one, two;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(app.create_window(test::window_named("one")));
    ASSERT_TRUE(app.create_window(test::window_named("two")));
    for (const char* label : {"one", "two"}) {
      // Each listen command is awaited before the event is sent, so that both pages are registered
      // as listeners by then.
      ASSERT_TRUE(test::wait(
          b.invoke(label, "plugin:event|listen", nlohmann::json{{"event", "zelvi://update-progress"}})));
    }
    ASSERT_TRUE(app.emit("zelvi://update-progress", nlohmann::json{{"received", 1}}));
    ASSERT_TRUE(app.call_on_main([] {}));  // the emit has been carried out
    one = b.window("one");
    two = b.window("two");
    app.exit(0);
  });
  ASSERT_TRUE(one && two);
  // Exactly one script per window: listening evaluates nothing in the page, and the event is
  // delivered once.
  ASSERT_EQ(one->evaluated.size(), 1u);
  EXPECT_EQ(one->evaluated, two->evaluated);
  // Only the event's name and its payload as JSON are matched, and the script around them is left
  // open.
  EXPECT_NE(one->evaluated[0].find("\"zelvi://update-progress\",{\"received\":1}"), std::string::npos);
}

}  // namespace
}  // namespace zv::fw
