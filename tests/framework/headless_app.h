#pragma once
// Runs an application on the headless backend: the test's thread is the main thread; `drive` runs on a
// thread of its own while the loop runs. A watchdog ends a run that would otherwise never stop.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "framework/app.h"
#include "framework/headless/headless_backend.h"
#include "tests/framework/test_tables.h"
#include "tests/support/driven_run.h"

namespace zv::fw::test {

inline Context test_context() {
  Context context;
  context.config.product_name = "Framework test";
  context.config.identifier = "io.example.framework-test";
  context.default_window_icon = Icon{.width = 1, .height = 1, .rgba = {1, 2, 3, 4}};
  return context;
}

struct HeadlessRun {
  Builder builder;
  Context context = test_context();
  headless::HeadlessBackend* backend = nullptr;  // lives as long as `app`
  std::optional<App> app;

  // Builds, runs the loop on this thread with `drive` on another, and returns run()'s exit code.
  int run(std::function<void(AppHandle, headless::HeadlessBackend&)> drive,
          std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto owned = std::make_unique<headless::HeadlessBackend>();
    backend = owned.get();
    auto built = builder.build(std::move(context), std::move(owned));
    if (!built) return -1;
    app.emplace(std::move(*built));
    return run_driven(
        *app,
        [&](AppHandle handle) {
          if (drive) drive(handle, *backend);
        },
        limit);
  }
};

// The page's answer, or the rejection "no answer in time" when none comes within ten seconds.
inline InvokeResult wait(std::future<InvokeResult>& answer) {
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    return std::unexpected(std::string("no answer in time"));
  return answer.get();
}
inline InvokeResult wait(std::future<InvokeResult>&& answer) { return wait(answer); }

// A rejection with `text`, to compare answers with.
inline InvokeResult rejected(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace zv::fw::test
