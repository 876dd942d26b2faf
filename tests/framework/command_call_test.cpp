// Command calls as the headless backend's pages make them: the handler's request, its answers, and the
// framework's own answers.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/invoke.h"
#include "tests/framework/headless_app.h"

namespace zv::fw {
namespace {

using namespace std::chrono_literals;

using test::wait;

// Admits these four commands for the page, so a "not found" answer in the tests below comes from
// the handler step and not from the access table's refusal. Callers add their own handler before
// run().
test::HeadlessRun with_main_window() {
  test::HeadlessRun run;
  run.context.access_table =
      test::table_admitting({"zelvi_app_ready", "sulo_devtools", "zelvi_signin_mint", "zelvi_update_begin"});
  run.builder.setup(
      test::opening({{.label = "main", .address = WindowAddress::external("https://app.example/start")}}));
  return run;
}

TEST(CommandCall, TheHandlerSeesTheCallAndItsCallerOnTheMainThread) {
  auto run = with_main_window();
  struct Seen {
    std::string name, label, window_label, address;
    nlohmann::json payload;
    bool on_main = false;
  } seen;
  run.builder.invoke_handler([&](InvokeRequest& call) {
    // Copies everything out while the call is at hand, since the checks run after the loop has
    // ended. std::get throws if the payload is not JSON.
    seen = {call.name,
            call.webview.label,
            call.webview.window.label(),
            call.webview.address,
            std::get<nlohmann::json>(call.payload),
            call.app.is_main_thread()};
    call.responder.resolve({{"ok", true}});
    return true;
  });
  InvokeResult answer;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    // Moves the page off its opening address /start, so the check on seen.address fails if the
    // address were taken from the window's creation.
    ASSERT_TRUE(b.set_address("main", "https://app.example/app/velto?x=1"));
    auto f = b.invoke("main", "zelvi_app_ready", nlohmann::json{{"a", 1}});
    answer = wait(f);
    app.exit(0);
  });
  // Stops the test on an error answer, because the next line dereferences it.
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, (nlohmann::json{{"ok", true}}));
  EXPECT_EQ(seen.name, "zelvi_app_ready");
  EXPECT_EQ(seen.label, "main");
  EXPECT_EQ(seen.window_label, "main");
  EXPECT_EQ(seen.address, "https://app.example/app/velto?x=1");  // the address at the moment of the call
  EXPECT_EQ(seen.payload, (nlohmann::json{{"a", 1}}));
  EXPECT_TRUE(seen.on_main);
}

TEST(CommandCall, FrameworkAnswersForCallsNoHandlerTakes) {
  struct Case {
    const char* name;
    InvokeHandler handler;
    InvokeResult expected;
  };
  std::vector<Case> cases{
      {"no handler", nullptr, std::unexpected(std::string("Command sulo_devtools not found"))},
      {"handler says not mine", [](InvokeRequest&) { return false; },
       std::unexpected(std::string("Command sulo_devtools not found"))},
      {"handler drops the call it took",
       [](InvokeRequest& call) {
         // The local takes over the responder and is destroyed unanswered on return, which itself
         // answers with kDroppedText. Returning true keeps this apart from the "not found" cases.
         Responder dropped = std::move(call.responder);
         return true;
       },
       std::unexpected(std::string(Responder::kDroppedText))},
      {"handler answers and says not mine: its answer stands",
       [](InvokeRequest& call) {
         call.responder.resolve(1);
         return false;
       },
       nlohmann::json(1)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh run, so no handler or window carries over.
    auto run = with_main_window();
    run.builder.invoke_handler(c.handler);
    InvokeResult answer;
    run.run([&](AppHandle app, headless::HeadlessBackend& b) {
      auto f = b.invoke("main", "sulo_devtools");
      answer = wait(f);
      app.exit(0);
    });
    EXPECT_EQ(answer, c.expected);
  }
}

TEST(CommandCall, AResponderMovedToAnotherThreadAnswersOnceFromThere) {
  auto run = with_main_window();
  std::vector<std::thread> workers;
  run.builder.invoke_handler([&](InvokeRequest& call) {
    // Moves the whole request into the thread, as the reference ends with the handler. The emptied
    // responder left behind must not count as dropped, or the page would get kDroppedText instead
    // of "busy".
    workers.emplace_back([call = std::move(call)]() mutable {
      std::this_thread::sleep_for(20ms);
      call.responder.reject("busy");
      call.responder.resolve(true);  // ignored: the call is answered already
    });
    return true;
  });
  InvokeResult answer;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    auto f = b.invoke("main", "zelvi_signin_mint", nlohmann::json{{"access", "t"}});
    answer = wait(f);
    app.exit(0);
  });
  // Joined after the loop, when the handler can no longer add threads; destroying a joinable
  // std::thread would terminate the process.
  for (auto& w : workers) w.join();
  EXPECT_EQ(answer, InvokeResult(std::unexpected(std::string("busy"))));
}

TEST(CommandCall, ACallFromAWindowThatIsGoneIsRejected) {
  auto run = with_main_window();
  bool reached = false;
  // The assignment yields true, so the handler would take the call if it were ever asked.
  run.builder.invoke_handler([&](InvokeRequest&) { return reached = true; });
  InvokeResult answer;
  run.run([&](AppHandle app, headless::HeadlessBackend& b) {
    // No window "other" was opened in this run; the rejection names the label the call gave.
    auto f = b.invoke("other", "zelvi_app_ready");
    answer = wait(f);
    app.exit(0);
  });
  EXPECT_FALSE(reached);
  EXPECT_EQ(answer, InvokeResult(std::unexpected(std::string("the window `other` is closed"))));
}

TEST(CommandCall, CallsPendingWhenTheLoopEndsAreAnsweredNotLost) {
  auto run = with_main_window();
  // Declared outside run() so that the unanswered responder outlives both the handler and the
  // loop.
  std::optional<Responder> parked;
  run.builder.invoke_handler([&](InvokeRequest& call) {
    parked = std::move(call.responder);  // never answered by the handler
    call.app.exit(0);
    return true;
  });
  // Kept outside the lambda, which returns without waiting: the answer is read only after the loop
  // has ended.
  std::future<InvokeResult> f;
  run.run([&](AppHandle, headless::HeadlessBackend& b) { f = b.invoke("main", "zelvi_update_begin"); });
  // Destroys the responder before the wait, with no loop running any more to deliver its answer.
  parked.reset();
  auto answer = wait(f);
  EXPECT_EQ(answer, InvokeResult(std::unexpected(std::string(Responder::kDroppedText))));
}

}  // namespace
}  // namespace zv::fw
