#pragma once
// The shell's own code on the framework's headless backend: the real application context and the
// shell's command handler (or another over the same context), no display. `run_with` runs the
// application on the calling thread while `script` acts on it from another thread, as the user and the
// pages would; the app exits when the script returns.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include "framework/builder.h"
#include "framework/headless/headless_backend.h"
#include "manifest/app_context.h"
#include "src/main/dispatcher.h"

namespace zv::shell::testing {

using Script = std::function<void(fw::AppHandle, fw::headless::HeadlessBackend&)>;

inline int run_with(fw::SetupHook setup, const Script& script, fw::InvokeHandler handler = invoke_handler) {
  auto backend = std::make_unique<fw::headless::HeadlessBackend>();
  auto* headless = backend.get();
  fw::Context context;
  manifest::app_context(manifest::make_embedded_asset_table(), context);

  std::thread driver;
  fw::Builder builder;
  builder.invoke_handler(std::move(handler));
  builder.setup([&](fw::AppHandle app) -> std::expected<void, fw::Error> {
    auto result = setup ? setup(app) : std::expected<void, fw::Error>{};
    // The backend's helpers act on a running loop, so the script starts from the loop's first task.
    app.run_on_main([&driver, app, headless, &script] {
      driver = std::thread([app, headless, &script] {
        script(app, *headless);
        app.exit(0);
      });
    });
    return result;
  });
  auto app = builder.build(std::move(context), std::move(backend));
  if (!app) {
    ADD_FAILURE() << app.error().message;
    return -1;
  }
  const int code = app->run();
  if (driver.joinable()) driver.join();
  return code;
}

}  // namespace zv::shell::testing
