#pragma once
// The seam between the framework's core and a toolkit. The core owns the windows' records, the posted-task
// queue, the managed state and the command bridge; a backend owns the event loop and the native windows.
// Everything here is called on the main thread, except Backend::wake().
#include <cstdint>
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
#include "framework/invoke.h"
#include "framework/modules/menu_view.h"
#include "framework/responder.h"
#include "framework/window.h"

namespace zv::fw {

struct TrustedCertificates;

// One window with its web view, as the toolkit holds it.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual std::expected<std::string, Error> url() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void close() = 0;  // destroys the window; the backend then reports WindowEvent::Destroyed
  virtual void set_focus() = 0;
  virtual void set_size(Size inner) = 0;
  virtual void center() = 0;
  virtual void set_decorations(bool on) = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual void set_resizable(bool on) = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void set_title(const std::string& title) = 0;

  virtual bool is_maximized() = 0;
  virtual bool is_fullscreen() = 0;
  virtual bool is_visible() = 0;
  virtual bool is_focused() = 0;
  virtual bool is_decorated() = 0;
  virtual bool is_resizable() = 0;
  virtual std::string title() = 0;
  virtual Size inner_size() = 0;
  virtual Size outer_size() = 0;
  virtual Position inner_position() = 0;
  virtual Position outer_position() = 0;
  virtual double scale_factor() = 0;
  virtual bool is_minimized() = 0;
  virtual bool is_always_on_top() = 0;
  virtual bool prefers_dark_theme() = 0;
  virtual std::optional<Monitor> current_monitor() = 0;
  // Where the web view lies in the window's inner area, and its size, in logical pixels: below the menu
  // bar when the window shows one.
  virtual Position webview_position() = 0;
  virtual Size webview_size() = 0;

  virtual void navigate(const std::string& url) = 0;
  virtual void eval(const std::string& script) = 0;
  // Starts clearing all website data; `done` runs on the main thread when it has finished.
  virtual void clear_browsing_data(std::function<void(std::expected<void, Error>)> done) = 0;
  virtual NativeWebView native_webview() = 0;
  // Failed loads of the top frame go to `hook` (replacing the one before); while one is set the web view
  // shows no error page of its own.
  virtual void on_navigation_failed(NavigationFailedHook hook) = 0;
  // Shows `html` under the address "about:blank".
  virtual void show_html(const std::string& html) = 0;

  // Shows `menu` as the window's menu bar above the web view, replacing the one shown before.
  virtual void set_menu_bar(const MenuView& menu) = 0;
  // Pops `menu` up over the window: at `at` (logical pixels from the web view's top left), else at the
  // pointer. It goes away by itself when the user picks an item or clicks elsewhere.
  virtual void popup_menu(const MenuView& menu, std::optional<Position> at) = 0;
};

// A message that a page's script sent to the framework's channel: a text, or the number of a call without
// arguments (which the backend takes only from the handler that the internals alone can find).
struct PageMessage {
  std::string webview_label;
  bool from_main_frame = false;  // established by the backend, never taken from the message itself
  std::string body;              // the message text as the page script wrote it
  std::optional<std::uint32_t> call_number;  // instead of a body: a numbered call
  Responder reply;                           // answers the page script's pending promise
};

// What the core offers a backend.
class BackendHost {
 public:
  virtual ~BackendHost() = default;
  virtual const Context& context() const = 0;
  virtual const std::vector<TrustedCertificates>& trusted_certificates() const = 0;
  // The framework's own scripts for the top frame of every page (main world), before the window's own.
  virtual std::vector<std::string> framework_page_scripts() const = 0;
  // The per-run key every text on the page channel must carry, and the name of its numbered calls' handler.
  virtual const std::string& invoke_key() const = 0;
  // Runs the tasks posted so far.
  virtual void run_posted() = 0;
  virtual void window_event(std::string_view label, const WindowEvent& event) = 0;
  virtual void page_message(PageMessage message) = 0;
  // A command call made through the framework's own page interface in the top frame of `webview_label`
  // (for a backend whose pages are simulated).
  virtual void page_invoke(std::string_view webview_label, std::string name, InvokePayload payload,
                           Responder reply) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Once, from Builder::build, before anything else.
  virtual std::expected<void, Error> start(BackendHost& host) = 0;
  // From any thread: have the loop call BackendHost::run_posted() soon.
  virtual void wake() = 0;
  // Runs the loop until quit().
  virtual void run() = 0;
  virtual void quit() = 0;
  // Serves the loop (nested) until `done` returns true.
  virtual void run_until(const std::function<bool()>& done) = 0;

  virtual std::expected<std::unique_ptr<NativeWindow>, Error> create_window(const WindowOptions& options) = 0;

  virtual std::vector<Monitor> monitors() = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;
  virtual Position cursor_position() = 0;  // logical pixels of the desktop
  // Decodes a PNG or ICO image to RGBA; any other format, and an image too large to hold, is refused.
  virtual std::expected<Icon, Error> decode_image(const std::vector<std::uint8_t>& bytes) = 0;
};

}  // namespace zv::fw
