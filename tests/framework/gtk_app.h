#pragma once
// Runs an application on the GTK backend under the display that with-xvfb.sh provides: the test's
// thread is the main thread; `drive` runs on a thread of its own. A watchdog ends a run that would
// otherwise never stop.
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "framework/app.h"
#include "framework/gtk/gtk_backend.h"
#include "tests/support/driven_run.h"

namespace zv::fw::test {

// Pages held in memory, as the application's embedded table serves them (the real table decompresses
// Brotli; this one holds plain bytes).
class MemoryAssets final : public AssetTable {
 public:
  explicit MemoryAssets(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {}
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    auto found = pages_.find(std::string(key));
    if (found == pages_.end()) return std::nullopt;
    return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
  }
  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (const auto& [key, page] : pages_) out.push_back(key);
    return out;
  }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, std::string> pages_;
};

inline Icon test_icon() {
  Icon icon{.width = 16, .height = 16, .rgba = std::vector<std::uint8_t>(16 * 16 * 4, 0)};
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    icon.rgba[i] = 0x99;
    icon.rgba[i + 3] = 0xff;
  }
  return icon;
}

struct GtkRun {
  Builder builder;
  Context context;
  std::optional<App> app;

  using Pages = std::initializer_list<std::pair<const std::string, std::string>>;
  explicit GtkRun(Pages pages = {}) {
    context.config.product_name = "Framework test";
    context.config.identifier = "io.example.framework-test";
    context.default_window_icon = test_icon();
    context.assets = std::make_shared<MemoryAssets>(std::map<std::string, std::string>(pages));
  }

  // Builds, runs the loop on this thread with `drive` on another, and returns run()'s exit code (-1 when
  // the build failed, kWatchdogCode when the watchdog ended the run).
  int run(std::function<void(AppHandle)> drive, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto built = builder.build(std::move(context), gtk::make_backend());
    if (!built) {
      build_error = built.error().message;
      return -1;
    }
    app.emplace(std::move(*built));
    return run_driven(*app, drive, limit);
  }
  std::string build_error;
};

// Runs `f` with the window's WebKitWebView on the main thread and returns its result, or nothing when
// the routine could not run in time.
template <class F>
auto on_web_view(const WindowHandle& window, F f) -> std::optional<std::invoke_result_t<F, WebKitWebView*>> {
  using R = std::invoke_result_t<F, WebKitWebView*>;
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  if (!window.with_webview(
          [promise, f](NativeWebView native) { promise->set_value(f(gtk::web_view_of(native))); })) {
    return std::nullopt;
  }
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
  return future.get();
}

// Polls `probe` until it yields a value that `done` accepts, or the time runs out; returns the last value.
template <class Probe, class Done>
auto poll(Probe probe, Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
  auto until = std::chrono::steady_clock::now() + limit;
  auto value = probe();
  while (!done(value) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    value = probe();
  }
  return value;
}

inline std::string page_title(const WindowHandle& window) {
  return on_web_view(window,
                     [](WebKitWebView* view) {
                       const gchar* title = webkit_web_view_get_title(view);
                       return std::string(title ? title : "");
                     })
      .value_or("");
}

inline std::string wait_for_title(const WindowHandle& window) {
  return poll([&] { return page_title(window); }, [](const std::string& t) { return !t.empty(); });
}

}  // namespace zv::fw::test
