#pragma once
// The built application. run() hands the calling (main) thread to the event loop until the application
// exits: by exit(code), or with code 0 when its last window closes.
#include <memory>

#include "framework/app_handle.h"

namespace zv::fw {

class App {
 public:
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  AppHandle handle() const;

  // Runs the setup hook (once), then the event loop; returns the exit code. A failing setup hook ends
  // the process as a fatal failure. Call once, on the thread that built the application.
  int run();

 private:
  friend class Builder;
  explicit App(std::shared_ptr<detail::AppCore> core);
  std::shared_ptr<detail::AppCore> core_;
};

}  // namespace zv::fw

#include "framework/builder.h"
