#pragma once
// A backend without a display, for unit tests: windows are records, the event loop is a queue served on
// the thread that called App::run(). The test helpers stand in for a user and for a page's script; call
// them from any thread but the main one while the loop runs (or from a task on the main thread for the
// ones that do not wait).
#include <cstdint>
#include <expected>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/backend.h"
#include "framework/invoke.h"

namespace zv::fw::headless {

struct WindowRecord {
  std::string label;
  std::string address;  // the current address
  std::string title;
  Size inner_size;  // as asked for; also the size a maximized or full-screen window returns to
  std::optional<Size> min_inner_size;
  Position position;
  bool maximized = false;
  bool visible = false;
  bool focused = false;
  bool decorations = true;
  bool fullscreen = false;
  bool resizable = true;
  Icon icon;
  std::vector<std::string> page_scripts;   // the framework's, then the window's own, in injection order
  std::vector<std::string> evaluated;      // scripts run by eval(), in order
  std::vector<std::string> navigations;    // addresses given to navigate(), in order
  std::vector<std::string> shown_html;     // documents given to show_html(), in order
  NavigationFailedHook navigation_failed;  // the hook set, if any
  std::uint32_t data_clears = 0;           // clear_browsing_data() calls
  std::optional<MenuView> menu_bar;        // the menu bar last set
  struct Popup {
    MenuView menu;
    std::optional<Position> at;
  };
  std::vector<Popup> popups;  // menus popped up, in order
};

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend();
  ~HeadlessBackend() override;

  // --- test helpers --------------------------------------------------------------------------------------
  // A snapshot of the window's record, or nothing when no such window is open.
  std::optional<WindowRecord> window(std::string_view label);
  // The page of `label` now shows `address` (as after a navigation).
  std::expected<void, Error> set_address(std::string_view label, std::string address);
  // A load of the page of `label` fails, as the toolkit reports it: the window's hook gets `failure`
  // (false when the window has none).
  std::expected<bool, Error> fail_navigation(std::string_view label, NavigationFailure failure);
  // The user closes the window (as by its close button).
  std::expected<void, Error> close_by_user(std::string_view label);
  // The window gains or loses the focus, as by the user.
  std::expected<void, Error> set_focus_by_user(std::string_view label, bool focused);
  // The top frame's page of `label` calls a command through the framework's page interface; the future
  // holds the page's answer.
  std::future<InvokeResult> invoke(std::string_view label, std::string name,
                                   InvokePayload payload = nlohmann::json::object());
  // The user picks the item `id` of the window's menu bar, else of its last popup (searched depth first);
  // a check item turns over as the toolkit turns it.
  std::expected<void, Error> pick_menu_item(std::string_view label, std::string_view id);
  // The run's invoke key, which the framework's relay adds to every message (for raw messages below).
  std::string invoke_key() const;
  // A raw message on the framework's page channel, as a script in the top frame (or in another frame)
  // wrote it; the future holds the channel's answer.
  std::future<InvokeResult> post_message(std::string_view label, std::string body, bool from_main_frame);
  // A numbered call, as the internals post it to the handler that only they can find.
  std::future<InvokeResult> post_call_number(std::string_view label, std::uint32_t number,
                                             bool from_main_frame);

  // --- Backend -----------------------------------------------------------------------------------------
  std::expected<void, Error> start(BackendHost& host) override;
  void wake() override;
  void run() override;
  void quit() override;
  void run_until(const std::function<bool()>& done) override;
  std::expected<std::unique_ptr<NativeWindow>, Error> create_window(const WindowOptions& options) override;
  std::vector<Monitor> monitors() override;
  std::optional<Monitor> primary_monitor() override;
  Position cursor_position() override;
  std::expected<Icon, Error> decode_image(const std::vector<std::uint8_t>& bytes) override;

 private:
  struct Loop;
  class Window;
  // Hands `message` to the framework on the loop; the future holds its answer.
  std::future<InvokeResult> post(PageMessage message);
  std::unique_ptr<Loop> loop_;
};

}  // namespace zv::fw::headless
