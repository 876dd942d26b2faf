#include "src/signin/signout_watcher.h"

#include <system_error>
#include <thread>
#include <utility>

#include "framework/url/url.h"
#include "shared-signin/src/signin_dir.h"
#include "shared-signin/src/signin_log.h"
#include "shared-signin/src/signout_marker.h"
#include "src/main/fatal.h"
#include "src/signin/last_seen_signout.h"

namespace zv::shell {
namespace {

constexpr std::string_view kSignedOutElsewhere =
    "signed out elsewhere: clearing this app's cookies and showing the sign-in wall";

// Whether the web view still answers. Its address cannot be read before its first page has committed,
// which a slow first load can make last past a check; the window is still there then, so any other
// answer from it counts too.
bool reachable(const fw::WindowHandle& window) {
  return window.url().has_value() || window.title().has_value();
}

}  // namespace

bool check_signed_out_elsewhere(const fw::WindowHandle& window, const std::string& target) {
  const std::int64_t stamp = signin::read_signed_out_at(signin::signin_dir());
  if (stamp <= last_seen_signout.load()) return reachable(window);

  last_seen_signout.store(stamp);
  signin::signin_log(kSignedOutElsewhere);
  (void)window.clear_browsing_data();
  const auto address = url::parse(target);
  if (!address) return reachable(window);
  return window.navigate(address->href()).has_value();
}

void signout_watcher(fw::WindowHandle window, std::string target, std::chrono::milliseconds period) {
  do {
    std::this_thread::sleep_for(period);
  } while (check_signed_out_elsewhere(window, target));
}

void focus_signout_hook(const fw::WindowHandle& window, const std::string& target,
                        const fw::WindowEvent& event) {
  if (event.kind != fw::WindowEvent::Kind::Focus || !event.focused) return;
  (void)check_signed_out_elsewhere(window, target);
}

void start_signout_watchers(const fw::WindowHandle& window, const std::string& target) {
  // The framework drops a window's listeners when the window is destroyed, so the handle that this one
  // holds does not keep the window's record alive.
  (void)window.on_event(
      [window, target](const fw::WindowEvent& event) { focus_signout_hook(window, target, event); });
  try {
    std::thread(signout_watcher, window, target, kSignoutWatchPeriod).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

}  // namespace zv::shell
