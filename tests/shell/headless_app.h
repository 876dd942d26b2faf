#pragma once
// The shell's own code on the framework's headless backend: the real application context and the
// shell's command handler (or another over the same context), no display. `run_with` runs the
// application on the calling thread while `script` acts on it from another thread, as the user and the
// pages would; the app exits when the script returns, and the driver's watchdog ends a run that would
// otherwise never stop.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "framework/builder.h"
#include "framework/headless/headless_backend.h"
#include "manifest/app_context.h"
#include "src/main/dispatcher.h"
#include "tests/support/driven_run.h"

namespace zv::shell::testing {

using Script = std::function<void(fw::AppHandle, fw::headless::HeadlessBackend&)>;

inline int run_with(fw::SetupHook setup, const Script& script, fw::InvokeHandler handler = invoke_handler,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto backend = std::make_unique<fw::headless::HeadlessBackend>();
  auto* headless = backend.get();
  fw::Context context;
  manifest::app_context(manifest::make_embedded_asset_table(), context);

  fw::Builder builder;
  builder.invoke_handler(std::move(handler));
  if (setup) builder.setup(std::move(setup));
  auto app = builder.build(std::move(context), std::move(backend));
  if (!app) {
    ADD_FAILURE() << app.error().message;
    return -1;
  }
  const int code = fw::test::run_driven(
      *app,
      [&](fw::AppHandle handle) {
        script(handle, *headless);
        handle.exit(0);
      },
      limit);
  if (code == fw::test::kWatchdogCode)
    ADD_FAILURE() << "the run did not end within " << limit.count() << " s";
  return code;
}

}  // namespace zv::shell::testing
