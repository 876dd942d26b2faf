#pragma once
// What the headless and the GTK test runs of every area share: the test's thread runs the application's
// loop while a driver thread plays the user and the page, a watchdog ends a run that would otherwise never
// stop, and setup hooks that open the windows a test starts with.
#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/app.h"

namespace zv::fw::test {

// The exit code of a run that the watchdog ended.
inline constexpr int kWatchdogCode = 99;

inline WindowOptions window_named(std::string label) {
  WindowOptions options;
  options.label = std::move(label);
  return options;
}

// A setup hook that opens `windows` in order; the first that cannot be made fails the setup.
inline SetupHook opening(std::vector<WindowOptions> windows) {
  return [windows = std::move(windows)](AppHandle app) -> std::expected<void, Error> {
    for (const auto& options : windows) {
      ZV_TRY(app.create_window(options));
    }
    return {};
  };
}

// Runs `app`'s loop on this thread and `drive` on a thread of its own once setup has run; returns run()'s
// exit code, `kWatchdogCode` when the run lasted longer than `limit`.
inline int run_driven(App& app, const std::function<void(AppHandle)>& drive, std::chrono::seconds limit) {
  AppHandle handle = app.handle();
  std::atomic<bool> finished{false};
  std::thread driver([&] {
    // Once the loop serves a call, setup has run.
    (void)handle.call_on_main([] {});
    if (drive) drive(handle);
  });
  std::thread watchdog([&] {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!finished && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!finished) handle.exit(kWatchdogCode);
  });
  int code = app.run();
  finished = true;
  driver.join();
  watchdog.join();
  return code;
}

}  // namespace zv::fw::test
