#pragma once
// Windows: what a new window is made with (`WindowOptions`) and the handle by which any thread acts on
// one (`WindowHandle`). Every window holds exactly one web view, labelled like its window.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/context.h"
#include "framework/error.h"
#include "framework/geometry.h"
#include "framework/web_error_status.h"

namespace zv::fw {

namespace detail {
class AppCore;
class WindowCore;
}  // namespace detail

// What a window's web view opens first: an outside address ("https://host/path") or a page of the
// application's embedded files ("index.html"), served from the framework's local origin.
class WindowAddress {
 public:
  enum class Kind { External, App };

  static WindowAddress external(std::string url) { return WindowAddress{Kind::External, std::move(url)}; }
  // `path` is relative to the embedded files' root; a leading "/" is allowed.
  static WindowAddress app(std::string path) { return WindowAddress{Kind::App, std::move(path)}; }

  Kind kind() const noexcept { return kind_; }
  const std::string& text() const noexcept { return text_; }
  // The address the web view loads: the outside address as given, or the page under the local origin.
  std::string resolved() const;

 private:
  WindowAddress(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

struct WindowOptions {
  // Letters, digits and "-", "/", ":", "_"; unique among the open windows.
  std::string label;
  WindowAddress address = WindowAddress::app("index.html");
  std::string title;
  Size inner_size{800, 600};           // also the size the window takes when restored from maximized
  std::optional<Size> min_inner_size;  // none: no minimum beyond the toolkit's own
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  bool decorations = true;
  bool fullscreen = false;
  bool resizable = true;
  std::optional<Icon> icon;  // none: the context's default window icon
  // Run in the top frame only, at document start, before the page's own scripts, in this order (after
  // the framework's own page scripts).
  std::vector<std::string> initialization_scripts;
};

struct WindowEvent {
  enum class Kind {
    Focus,      // `focused` tells whether the window gained or lost the focus
    Resized,    // the inner size changed
    Destroyed,  // the window is gone; no further event follows
  };
  Kind kind;
  bool focused = false;
};
using WindowEventListener = std::function<void(const WindowEvent&)>;

// The toolkit's own web view, handed to a routine on the main thread: a WebKitWebView* in the GTK
// backend, null in the headless one.
struct NativeWebView {
  void* handle = nullptr;
};

// A cheap, copyable reference to one window, usable from any thread. Every call is carried out on the main
// thread (inline when already there, else posted and awaited); a window that has closed, or an event loop
// that is gone, answers with an error value.
class WindowHandle {
 public:
  const std::string& label() const noexcept;

  // The web view's current address.
  std::expected<std::string, Error> url() const;

  std::expected<void, Error> show() const;
  std::expected<void, Error> hide() const;
  std::expected<void, Error> close() const;
  std::expected<void, Error> set_focus() const;
  std::expected<void, Error> set_size(Size inner) const;
  std::expected<void, Error> center() const;
  std::expected<void, Error> set_decorations(bool on) const;
  std::expected<void, Error> set_fullscreen(bool on) const;
  std::expected<void, Error> set_resizable(bool on) const;
  std::expected<void, Error> maximize() const;
  std::expected<void, Error> unmaximize() const;
  std::expected<void, Error> toggle_maximize() const;
  std::expected<void, Error> set_title(std::string title) const;

  std::expected<bool, Error> is_maximized() const;
  std::expected<bool, Error> is_fullscreen() const;
  std::expected<bool, Error> is_visible() const;
  std::expected<bool, Error> is_focused() const;
  std::expected<bool, Error> is_decorated() const;
  std::expected<bool, Error> is_resizable() const;
  std::expected<std::string, Error> title() const;
  std::expected<Size, Error> inner_size() const;  // logical pixels
  std::expected<Size, Error> outer_size() const;  // logical pixels, frame included
  std::expected<Position, Error> inner_position() const;
  std::expected<Position, Error> outer_position() const;
  std::expected<double, Error> scale_factor() const;

  std::expected<void, Error> navigate(std::string url) const;
  // Runs a script in the top frame of the current page; its result is not awaited.
  std::expected<void, Error> eval(std::string script) const;
  // Clears every kind of website data of the web view's data store and waits until that is done.
  std::expected<void, Error> clear_browsing_data() const;
  // Hands every failed load of the top frame to `hook`, on the main thread, from now on (replacing an
  // earlier hook); while a hook is set the web view shows no error page of its own.
  std::expected<void, Error> on_navigation_failed(NavigationFailedHook hook) const;
  // Shows `html` as the page, under the address "about:blank": the document takes the origin of no page
  // before it.
  std::expected<void, Error> show_html(std::string html) const;

  // Runs `routine` with the native web view on the main thread; posted, not awaited. Fails when the
  // window is gone or the loop no longer runs.
  std::expected<void, Error> with_webview(std::function<void(NativeWebView)> routine) const;

  // Listens to this window's events, on the main thread, until the window is destroyed.
  std::expected<void, Error> on_event(WindowEventListener listener) const;

  friend bool operator==(const WindowHandle& a, const WindowHandle& b) noexcept { return a.core_ == b.core_; }

 private:
  friend class detail::AppCore;
  explicit WindowHandle(std::shared_ptr<detail::WindowCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::WindowCore> core_;
};

}  // namespace zv::fw
