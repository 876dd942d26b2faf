#pragma once
// The running application behind every AppHandle and WindowHandle: context, backend, the main-thread
// queue, the open windows, the managed state and the command bridge.
#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "framework/backend.h"
#include "framework/bridge/command_bridge.h"
#include "framework/builder.h"
#include "framework/context.h"
#include "framework/error.h"
#include "framework/invoke.h"
#include "framework/main_queue.h"
#include "framework/state_store.h"
#include "framework/window.h"
#include "framework/window_core.h"

namespace zv::fw::detail {

// Texts of the failures every handle can meet.
inline constexpr std::string_view kLoopGoneText = "the event loop is no longer running";
std::string window_closed_text(std::string_view label);
inline Error loop_gone_error() { return Error(std::string(kLoopGoneText)); }
inline Error window_closed_error(std::string_view label) { return Error(window_closed_text(label)); }

class AppCore final : public BackendHost, public std::enable_shared_from_this<AppCore> {
 public:
  struct Parts {
    Context context;
    std::unique_ptr<Backend> backend;
    InvokeHandler handler;
    SetupHook setup;
    std::vector<TrustedCertificates> trusted;
  };

  explicit AppCore(Parts parts);
  ~AppCore() override;

  std::expected<void, Error> start_backend();
  int run();

  AppHandle handle() { return AppHandle(shared_from_this()); }
  bool on_main_thread() const noexcept { return std::this_thread::get_id() == main_thread_.load(); }

  // Posting.
  bool post(std::function<void()> task) { return queue_.post(std::move(task)); }
  bool loop_gone() const { return queue_.closed(); }
  // Inline on the main thread, else posted and awaited; an error when the task can no longer run.
  std::expected<void, Error> call(std::function<void()> task);
  // Serves the loop until `done` holds (main thread only).
  void run_until(const std::function<bool()>& done);

  // Windows.
  std::expected<WindowHandle, Error> create_window(WindowOptions options);  // main thread
  std::optional<WindowHandle> find_window(std::string_view label) const;
  std::vector<WindowHandle> open_windows() const;
  static WindowHandle handle_of(std::shared_ptr<WindowCore> core) { return WindowHandle(std::move(core)); }

  StateStore& state() noexcept { return state_; }
  // Hands an event to the page listeners of every open window (posted; not awaited).
  std::expected<void, Error> emit(std::string_view event, const nlohmann::json& payload);
  std::expected<void, Error> emit_ordered(std::string_view event, const nlohmann::ordered_json& payload);
  // Ends the loop with `code` (main thread); the first request wins.
  void request_exit(int code);

  CommandBridge& bridge() noexcept { return *bridge_; }
  Backend& backend() noexcept { return *backend_; }
  // The window's native (main thread only); null when the window is gone.
  static NativeWindow* native_of(const WindowHandle& window) { return window.core_->native.get(); }
  // Hands an event to the page listeners of the window labelled `label` only.
  std::expected<void, Error> emit_to(std::string_view label, std::string_view event,
                                     const nlohmann::json& payload);
  // Main thread: the page of the window `label`, at `address`, was admitted to listen to `event`. False
  // when the page already listens to kMaxListenedEvents other events: a page cannot grow this without end.
  static constexpr std::size_t kMaxListenedEvents = 4096;
  bool note_listener(std::string_view label, std::string_view address, std::string_view event);

  // BackendHost
  const Context& context() const override { return context_; }
  const std::vector<TrustedCertificates>& trusted_certificates() const override { return trusted_; }
  const std::string& invoke_key() const override { return bridge_->invoke_key(); }
  std::vector<std::string> framework_page_scripts() const override;
  void run_posted() override;
  void window_event(std::string_view label, const WindowEvent& event) override;
  void page_message(PageMessage message) override;
  void page_invoke(std::string_view webview_label, std::string name, InvokePayload payload,
                   Responder reply) override;

 private:
  std::shared_ptr<WindowCore> find_core(std::string_view label) const;
  // The calling page as it is now; nothing when its window is gone.
  std::optional<Caller> caller_of(std::string_view webview_label);
  void close_all_windows();
  // Runs an event's script in the open windows (every one, or the one labelled `label`) whose page
  // listens to the event (posted; not awaited).
  std::expected<void, Error> deliver(std::optional<std::string> label, std::string_view event,
                                     std::string script);

  Context context_;
  std::unique_ptr<Backend> backend_;
  SetupHook setup_;
  std::vector<TrustedCertificates> trusted_;

  std::atomic<std::thread::id> main_thread_;
  MainQueue queue_;
  StateStore state_;
  std::unique_ptr<CommandBridge> bridge_;

  mutable std::mutex windows_mutex_;
  std::vector<std::shared_ptr<WindowCore>> windows_;      // open, in order of creation
  std::vector<std::unique_ptr<NativeWindow>> graveyard_;  // destroyed natives, freed at top level

  // Main thread only.
  bool ran_ = false;
  bool loop_running_ = false;
  bool exiting_ = false;
  int exit_code_ = 0;
  int nesting_ = 0;
};

}  // namespace zv::fw::detail
