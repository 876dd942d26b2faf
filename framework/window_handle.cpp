#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "framework/app_core.h"
#include "framework/window.h"

namespace zv::fw {

namespace {

using detail::AppCore;
using detail::WindowCore;

// Runs `op` with the window's native on the main thread and returns its result, or the reason it could
// not run.
template <class R, class Op>
std::expected<R, Error> on_native(const std::shared_ptr<WindowCore>& core, Op op) {
  auto app = core->app.lock();
  if (!app) return std::unexpected(detail::loop_gone_error());
  std::expected<R, Error> out = std::unexpected(detail::window_closed_error(core->label));
  auto ran = app->call([&] {
    if (!core->native) return;
    if constexpr (std::is_void_v<R>) {
      op(*core->native);
      out = {};
    } else {
      out = op(*core->native);
    }
  });
  ZV_TRY(ran);
  return out;
}

}  // namespace

const std::string& WindowHandle::label() const noexcept { return core_->label; }

std::expected<std::string, Error> WindowHandle::url() const {
  auto got = on_native<std::expected<std::string, Error>>(core_, [](NativeWindow& w) { return w.url(); });
  ZV_TRY(got);
  return *got;
}

#define ZV_FW_VOID_OP(name, call)                                    \
  std::expected<void, Error> WindowHandle::name const {              \
    return on_native<void>(core_, [&](NativeWindow& w) { w.call; }); \
  }
ZV_FW_VOID_OP(show(), show())
ZV_FW_VOID_OP(hide(), hide())
ZV_FW_VOID_OP(close(), close())
ZV_FW_VOID_OP(set_focus(), set_focus())
ZV_FW_VOID_OP(set_size(Size inner), set_size(inner))
ZV_FW_VOID_OP(center(), center())
ZV_FW_VOID_OP(set_decorations(bool on), set_decorations(on))
ZV_FW_VOID_OP(set_fullscreen(bool on), set_fullscreen(on))
ZV_FW_VOID_OP(set_resizable(bool on), set_resizable(on))
ZV_FW_VOID_OP(maximize(), maximize())
ZV_FW_VOID_OP(unmaximize(), unmaximize())
ZV_FW_VOID_OP(set_title(std::string title), set_title(title))
ZV_FW_VOID_OP(navigate(std::string url), navigate(url))
ZV_FW_VOID_OP(eval(std::string script), eval(script))
ZV_FW_VOID_OP(show_html(std::string html), show_html(html))
#undef ZV_FW_VOID_OP

std::expected<void, Error> WindowHandle::toggle_maximize() const {
  return on_native<void>(core_, [](NativeWindow& w) { w.is_maximized() ? w.unmaximize() : w.maximize(); });
}

#define ZV_FW_QUERY(type, name)                                              \
  std::expected<type, Error> WindowHandle::name() const {                    \
    return on_native<type>(core_, [](NativeWindow& w) { return w.name(); }); \
  }
ZV_FW_QUERY(bool, is_maximized)
ZV_FW_QUERY(bool, is_fullscreen)
ZV_FW_QUERY(bool, is_visible)
ZV_FW_QUERY(bool, is_focused)
ZV_FW_QUERY(bool, is_decorated)
ZV_FW_QUERY(bool, is_resizable)
ZV_FW_QUERY(std::string, title)
ZV_FW_QUERY(Size, inner_size)
ZV_FW_QUERY(Size, outer_size)
ZV_FW_QUERY(Position, inner_position)
ZV_FW_QUERY(Position, outer_position)
ZV_FW_QUERY(double, scale_factor)
#undef ZV_FW_QUERY

std::expected<void, Error> WindowHandle::clear_browsing_data() const {
  auto app = core_->app.lock();
  if (!app) return std::unexpected(detail::loop_gone_error());

  // The toolkit clears asynchronously. Off the main thread the caller waits for the completion; on the
  // main thread the loop is served until it arrives.
  struct Outcome {
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<std::expected<void, Error>> result;
    void set(std::expected<void, Error> r) {
      std::lock_guard lock(mutex);
      if (!result) result = std::move(r);
      finished.notify_all();
    }
  };
  // A completion callback dropped without being called (the toolkit abandoned the work) fails the wait.
  struct DropGuard {
    explicit DropGuard(std::shared_ptr<Outcome> o) : outcome(std::move(o)) {}
    DropGuard(const DropGuard&) = delete;
    DropGuard& operator=(const DropGuard&) = delete;
    std::shared_ptr<Outcome> outcome;
    ~DropGuard() { outcome->set(std::unexpected(detail::loop_gone_error())); }
  };
  auto outcome = std::make_shared<Outcome>();
  auto started = on_native<void>(core_, [outcome](NativeWindow& w) {
    auto guard = std::make_shared<DropGuard>(outcome);
    w.clear_browsing_data([guard](std::expected<void, Error> r) { guard->outcome->set(std::move(r)); });
  });
  if (!started) return started;

  if (app->on_main_thread()) {
    app->run_until([&] {
      std::lock_guard lock(outcome->mutex);
      return outcome->result.has_value();
    });
  }
  std::unique_lock lock(outcome->mutex);
  while (!outcome->finished.wait_for(lock, std::chrono::milliseconds(100),
                                     [&] { return outcome->result.has_value(); })) {
    if (app->loop_gone()) return std::unexpected(detail::loop_gone_error());
  }
  return *outcome->result;
}

std::expected<void, Error> WindowHandle::with_webview(std::function<void(NativeWebView)> routine) const {
  auto app = core_->app.lock();
  if (!app) return std::unexpected(detail::loop_gone_error());
  if (!app->find_window(core_->label)) return std::unexpected(detail::window_closed_error(core_->label));
  bool posted = app->post([core = core_, routine = std::move(routine)] {
    if (core->native) routine(core->native->native_webview());
  });
  if (!posted) return std::unexpected(detail::loop_gone_error());
  return {};
}

std::expected<void, Error> WindowHandle::on_navigation_failed(NavigationFailedHook hook) const {
  return on_native<void>(core_, [&](NativeWindow& w) { w.on_navigation_failed(std::move(hook)); });
}

std::expected<void, Error> WindowHandle::on_event(WindowEventListener listener) const {
  return on_native<void>(core_, [&](NativeWindow&) { core_->listeners.push_back(std::move(listener)); });
}

}  // namespace zv::fw
