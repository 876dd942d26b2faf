#pragma once
// A private X display with a window manager, for driving the real program in a real window.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zv::e2e {

struct WindowGeometry {
  int width = 0, height = 0;
};

class XSession {
 public:
  // Starts Xvfb on a free display (1920x1080x24) and openbox on it; display() is empty when either
  // failed to come up.
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& display() const { return display_; }

  // The first top-level client window whose WM_NAME is `title`, waiting up to `timeout` for it to appear.
  std::optional<std::string> wait_for_window(const std::string& title,
                                             std::chrono::milliseconds timeout) const;
  // The window's _NET_WM_STATE atoms.
  std::vector<std::string> wm_state(const std::string& window) const;
  std::string property(const std::string& window, const std::string& name) const;
  WindowGeometry geometry(const std::string& window) const;
  // Runs a tool against this display and returns its standard output.
  std::string run(const std::vector<std::string>& argv) const;
  // Saves the whole screen as a PNG.
  bool screenshot(const std::string& path) const;

 private:
  std::string display_;
  pid_t xvfb_ = -1, wm_ = -1;
};

// Runs `argv` with `env` added to the environment, standard output and error to `log_path`.
pid_t spawn_with_env(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& log_path);
// Ends a child started by spawn_with_env: TERM, then KILL after a grace period.
void stop_child(pid_t pid);

}  // namespace zv::e2e
