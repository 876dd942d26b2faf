// The application's life on the headless backend: setup, posting, exit, and the end with the last window.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

using test::HeadlessRun;
using test::window_named;

TEST(AppLifecycle, SetupRunsOnceOnTheMainThreadBeforeAnyWindow) {
  HeadlessRun run;
  int setup_runs = 0;
  bool on_main = false;
  // The starting value 99 cannot be mistaken for a result, so the later check for 0 also shows
  // that setup stored the count.
  std::size_t windows_seen = 99;
  run.builder.setup([&](AppHandle app) -> std::expected<void, Error> {
    ++setup_runs;
    on_main = app.is_main_thread();
    windows_seen = app.windows().size();
    return {};
  });
  // The code 3 is neither 0 nor the number of setup runs, so it can be recognised as the one given
  // to exit().
  int code = run.run([](AppHandle app, auto&) { app.exit(3); });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(setup_runs, 1);
  EXPECT_TRUE(on_main);
  EXPECT_EQ(windows_seen, 0u);
}

TEST(AppLifecycle, AContextWithoutWindowsStartsWithNone) {
  HeadlessRun run;
  std::size_t open = 99;
  // Starting with no windows is not the same as closing the last one: the application is still
  // there to be asked, and ends through exit().
  int code = run.run([&](AppHandle app, auto&) {
    open = app.windows().size();
    app.exit(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(open, 0u);
}

TEST(AppLifecycleDeathTest, AFailingSetupEndsTheProcessWithItsMessage) {
  // In this style the child process runs the test binary anew up to the death statement, instead
  // of continuing from a fork of a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        HeadlessRun run;
        run.builder.setup(
            [](AppHandle) -> std::expected<void, Error> { return std::unexpected(Error("no main window")); });
        run.run(nullptr);
      },
      "error while running the application setup: no main window");
}

TEST(AppLifecycle, ExitFromAnotherThreadEndsTheRunWithItsCodeAndClosesWindows) {
  HeadlessRun run;
  // Kept outside the run so that the handle can be used once the loop has ended.
  std::optional<WindowHandle> window;
  run.builder.setup([&](AppHandle app) -> std::expected<void, Error> {
    auto made = app.create_window(window_named("main"));
    ZV_TRY(made);
    window = *made;
    return {};
  });
  std::vector<WindowEvent::Kind> events;
  int code = run.run([&](AppHandle app, auto&) {
    // The listener is added before exit() is asked for, so it sees the whole shutdown. The
    // expected list holds Destroyed alone: closing through exit() sends no other event to the
    // window.
    ASSERT_TRUE(window->on_event([&](const WindowEvent& e) { events.push_back(e.kind); }));
    EXPECT_TRUE(app.exit(42));
  });
  EXPECT_EQ(code, 42);
  EXPECT_TRUE(run.backend->window("main") == std::nullopt);
  EXPECT_EQ(events, std::vector{WindowEvent::Kind::Destroyed});
  // Once the loop is gone, every request answers at once with an error value.
  EXPECT_FALSE(window->show());
  EXPECT_FALSE(window->url());
}

TEST(AppLifecycle, TheAppEndsWhenItsLastWindowCloses) {
  struct Case {
    const char* name;
    std::function<void(AppHandle, headless::HeadlessBackend&)> close_all;
  };
  // Both cases close the two windows without calling exit(), once through the backend as a user
  // would and once through handles, in the opposite order.
  std::vector<Case> cases{
      {"by the user",
       [](AppHandle, headless::HeadlessBackend& b) {
         ASSERT_TRUE(b.close_by_user("one"));
         ASSERT_TRUE(b.close_by_user("two"));
       }},
      {"by handles on another thread",
       [](AppHandle app, headless::HeadlessBackend&) {
         ASSERT_TRUE(app.get_window("two")->close());
         ASSERT_TRUE(app.get_window("one")->close());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    std::size_t open_after_first = 0;
    run.builder.setup(test::opening({window_named("one"), window_named("two")}));
    // The code 0 comes from the last window closing. If that did not end the loop, run() would not
    // return.
    int code = run.run([&](AppHandle app, headless::HeadlessBackend& b) {
      c.close_all(app, b);
      open_after_first = app.windows().size();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(open_after_first, 0u);
  }
}

TEST(AppLifecycle, ClosingOneOfTwoWindowsKeepsTheAppRunning) {
  HeadlessRun run;
  run.builder.setup([](AppHandle app) -> std::expected<void, Error> {
    (void)app.create_window(window_named("one"));
    (void)app.create_window(window_named("two"));
    return {};
  });
  std::vector<std::string> left;
  int code = run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    ASSERT_TRUE(b.close_by_user("one"));
    // The loop still serves requests.
    auto on_main = app.call_on_main([&] { return app.is_main_thread(); });
    ASSERT_TRUE(on_main);
    EXPECT_TRUE(*on_main);
    // The closed window must already be gone from the list while the application goes on. The code
    // 7 below then shows that exit() ended the run, as the end with the last window gives 0.
    for (const auto& w : app.windows()) left.push_back(w.label());
    app.exit(7);
  });
  EXPECT_EQ(code, 7);
  EXPECT_EQ(left, std::vector<std::string>{"two"});
}

TEST(AppLifecycle, AnExitRequestedFirstWinsOverTheLastWindowClosing) {
  HeadlessRun run;
  run.builder.setup([](AppHandle app) -> std::expected<void, Error> {
    (void)app.create_window(window_named("main"));
    return {};
  });
  int code = run.run([](AppHandle app, auto&) {
    // Both steps sit in one task on the main thread, so nothing can come between them and the
    // order is certain. The result must be 5, not the 0 of a last window closing.
    app.run_on_main([app] {
      app.exit(5);
      (void)app.get_window("main")->close();
    });
  });
  EXPECT_EQ(code, 5);
}

TEST(MainThreadPosting, CallOnMainFromManyThreadsRunsOnTheMainThreadAndReturnsResults) {
  HeadlessRun run;
  std::atomic<int> wrong_thread{0};
  // Each thread writes just its own slot, so the vector needs no lock. A slot left at -1 would
  // mean that no call of that thread succeeded.
  std::vector<int> results(16, -1);
  int code = run.run([&](AppHandle app, auto&) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 16; ++i) {
      callers.emplace_back([&, i] {
        for (int round = 0; round < 50; ++round) {
          // The call waits for its result, so a thread's rounds finish in order and the last one
          // stays in the slot: thread 3 ends with 3 * 100 + 49 = 349.
          auto r = app.call_on_main([&] {
            if (!app.is_main_thread()) ++wrong_thread;
            return i * 100 + round;
          });
          if (r) results[i] = *r;
        }
      });
    }
    // The callers are joined before exit(), otherwise some calls could land behind the end of the
    // loop and return errors.
    for (auto& t : callers) t.join();
    app.exit(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(wrong_thread, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(results[i], i * 100 + 49);
}

TEST(MainThreadPosting, CallOnMainRunsInlineOnTheMainThread) {
  HeadlessRun run;
  bool inline_ran = false;
  run.builder.setup([&](AppHandle app) -> std::expected<void, Error> {
    // Setup runs before the loop serves anything: only an inline call can complete here.
    auto r = app.call_on_main([&] {
      inline_ran = true;
      return 1;
    });
    // A setup error ends the whole process, so a call that failed here would not go unnoticed.
    if (!r || *r != 1) return std::unexpected(Error("call_on_main did not run inline"));
    return {};
  });
  EXPECT_EQ(run.run([](AppHandle app, auto&) { app.exit(0); }), 0);
  EXPECT_TRUE(inline_ran);
}

TEST(MainThreadPosting, RunOnMainPostsEvenFromTheMainThreadAndRunsInOrder) {
  HeadlessRun run;
  std::vector<int> order;
  run.builder.setup([&](AppHandle app) -> std::expected<void, Error> {
    // Posted first but expected second: run_on_main queues the task even on the main thread, so
    // the 1 pushed directly comes before it.
    app.run_on_main([&] { order.push_back(2); });
    order.push_back(1);
    return {};
  });
  run.run([&](AppHandle app, auto&) {
    // `i` is captured by value because the loop has moved on by the time a task runs. exit() is
    // asked for after these three tasks, and they still run before the loop ends.
    for (int i = 3; i <= 5; ++i) app.run_on_main([&order, i] { order.push_back(i); });
    app.exit(0);
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(MainThreadPosting, AWaitingCallQueuedBehindTheExitAnswersAnErrorInsteadOfHanging) {
  HeadlessRun run;
  std::promise<std::expected<int, Error>> late;
  std::thread caller;
  int code = run.run([&](AppHandle app, auto&) {
    app.run_on_main([&, app] {
      // A call posted while the loop's last batch runs lands behind the end of the loop.
      caller = std::thread([&, app] { late.set_value(app.call_on_main([] { return 1; })); });
      // This task keeps the main thread busy while the other thread queues its call. The 200 ms
      // give that thread time to start and post.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      app.exit(1);
    });
  });
  // `caller` is assigned inside the task on the main thread, so it can be joined once run() has
  // returned.
  caller.join();
  EXPECT_EQ(code, 1);
  auto result = late.get_future().get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "the event loop is no longer running");
}

TEST(MainThreadPosting, AfterTheRunPostingFailsAndWaitingCallsReturnErrors) {
  HeadlessRun run;
  std::optional<AppHandle> kept;
  run.run([&](AppHandle app, auto&) {
    kept = app;
    app.exit(0);
  });
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->run_on_main([] {}));
  EXPECT_FALSE(kept->exit(1));
  std::expected<void, Error> from_thread;
  // The call is made from another thread because on the main thread it would run inline.
  // `from_thread` starts out holding success, so the check below proves that an error was stored.
  std::thread([&] { from_thread = kept->call_on_main([] {}); }).join();
  EXPECT_FALSE(from_thread);
  EXPECT_FALSE(kept->create_window(window_named("late")));
}

}  // namespace
}  // namespace zv::fw
