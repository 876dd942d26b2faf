#include "framework/app_core.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "framework/bridge/page_channel.h"
#include "framework/bridge/page_event_script.h"
#include "framework/command_answers.h"
#include "framework/local_origin.h"
#include "framework/modules/builtin_modules.h"
#include "framework/url/url.h"
#include "framework/window_label.h"

namespace zv::fw::detail {

namespace {

// What a page's listening is bound to: its origin, or for a page without an origin of its own (an opaque
// one, an address that does not parse) its exact address.
std::string listener_origin(std::string_view address) {
  if (is_local_address(address)) return std::string(kAppOrigin);
  if (auto parsed = url::parse(address)) {
    if (std::string origin = parsed->origin(); origin != "null") return origin;
  }
  return std::string(address);
}

// What a task posted by call() reports to the thread that waits for it. The guard's destructor tells a
// task that was dropped unrun from one that ran.
struct Completion {
  std::mutex mutex;
  std::condition_variable changed;
  enum class State { Pending, Ran, Dropped } state = State::Pending;

  void finish(State to) {
    std::lock_guard lock(mutex);
    if (state == State::Pending) state = to;
    changed.notify_all();
  }
};

struct CompletionGuard {
  explicit CompletionGuard(std::shared_ptr<Completion> c) : completion(std::move(c)) {}
  CompletionGuard(const CompletionGuard&) = delete;
  CompletionGuard& operator=(const CompletionGuard&) = delete;
  ~CompletionGuard() { completion->finish(Completion::State::Dropped); }
  std::shared_ptr<Completion> completion;
};

constexpr std::string_view kSetupFailedPrefix = "error while running the application setup: ";

}  // namespace

std::string window_closed_text(std::string_view label) {
  return "the window `" + std::string(label) + "` is closed";
}

AppCore::AppCore(Parts parts)
    : context_(std::move(parts.context)),
      backend_(std::move(parts.backend)),
      setup_(std::move(parts.setup)),
      trusted_(std::move(parts.trusted)),
      main_thread_(std::this_thread::get_id()),
      queue_([this] { backend_->wake(); }),
      bridge_(std::make_unique<CommandBridge>(context_, std::move(parts.handler), builtin_modules(*this))) {}

AppCore::~AppCore() { queue_.close(); }

std::expected<void, Error> AppCore::start_backend() {
  main_thread_ = std::this_thread::get_id();
  return backend_->start(*this);
}

int AppCore::run() {
  if (std::exchange(ran_, true)) return exit_code_;
  main_thread_ = std::this_thread::get_id();

  if (setup_) {
    auto hook = std::exchange(setup_, nullptr);
    if (auto done = hook(handle()); !done) {
      std::string line = std::string(kSetupFailedPrefix) + done.error().message + "\n";
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
      std::abort();
    }
  }

  if (!exiting_) {
    loop_running_ = true;
    backend_->run();
    loop_running_ = false;
  }

  // The loop is gone: nothing posted from now on runs, and whoever waits on a task learns it at once.
  exiting_ = true;
  queue_.close();
  close_all_windows();
  graveyard_.clear();
  return exit_code_;
}

std::expected<void, Error> AppCore::call(std::function<void()> task) {
  if (on_main_thread()) {
    if (queue_.closed()) return std::unexpected(loop_gone_error());
    task();
    return {};
  }
  auto completion = std::make_shared<Completion>();
  auto guard = std::make_shared<CompletionGuard>(completion);
  bool posted = post([guard, &task] {
    task();
    guard->completion->finish(Completion::State::Ran);
  });
  guard.reset();  // the posted task (or its drop) alone decides now
  if (!posted) return std::unexpected(loop_gone_error());
  std::unique_lock lock(completion->mutex);
  completion->changed.wait(lock, [&] { return completion->state != Completion::State::Pending; });
  if (completion->state == Completion::State::Dropped) return std::unexpected(loop_gone_error());
  return {};
}

void AppCore::run_until(const std::function<bool()>& done) {
  ++nesting_;
  backend_->run_until(done);
  --nesting_;
}

void AppCore::run_posted() {
  // Natives of windows destroyed since the last batch are freed here, at the top of the loop, never
  // inside the toolkit's own signal handlers.
  if (nesting_ == 0) graveyard_.clear();
  queue_.run_pending();
}

std::expected<WindowHandle, Error> AppCore::create_window(WindowOptions options) {
  if (exiting_) return std::unexpected(loop_gone_error());
  ZV_TRY(check_window_label(options.label));
  if (find_core(options.label)) {
    return std::unexpected(Error("a window labelled `" + options.label + "` already exists"));
  }
  if (!options.icon) options.icon = context_.default_window_icon;

  auto core = std::make_shared<WindowCore>(options.label, weak_from_this());
  {
    // Registered before the native exists, so that events during creation find it.
    std::lock_guard lock(windows_mutex_);
    windows_.push_back(core);
  }
  auto native = backend_->create_window(options);
  if (!native) {
    std::lock_guard lock(windows_mutex_);
    std::erase(windows_, core);
    return std::unexpected(native.error());
  }
  core->native = std::move(*native);
  return WindowHandle(core);
}

std::shared_ptr<WindowCore> AppCore::find_core(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  auto found = std::ranges::find_if(windows_, [&](const auto& w) { return w->label == label; });
  return found == windows_.end() ? nullptr : *found;
}

std::optional<WindowHandle> AppCore::find_window(std::string_view label) const {
  if (auto core = find_core(label)) return WindowHandle(std::move(core));
  return std::nullopt;
}

std::vector<WindowHandle> AppCore::open_windows() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<WindowHandle> out;
  out.reserve(windows_.size());
  for (const auto& core : windows_) out.push_back(WindowHandle(core));
  return out;
}

void AppCore::request_exit(int code) {
  if (std::exchange(exiting_, true)) return;
  exit_code_ = code;
  if (loop_running_) backend_->quit();
}

void AppCore::close_all_windows() {
  std::vector<std::shared_ptr<WindowCore>> open;
  {
    std::lock_guard lock(windows_mutex_);
    open = windows_;
  }
  for (const auto& core : open) {
    if (core->native) core->native->close();
  }
}

void AppCore::window_event(std::string_view label, const WindowEvent& event) {
  auto core = find_core(label);
  if (!core) return;
  // Listeners may add listeners; run over a copy.
  auto listeners = core->listeners;
  if (event.kind == WindowEvent::Kind::Destroyed) {
    {
      std::lock_guard lock(windows_mutex_);
      std::erase(windows_, core);
    }
    if (core->native) graveyard_.push_back(std::move(core->native));
    core->listeners.clear();
  }
  for (const auto& listener : listeners) listener(event);
  if (event.kind == WindowEvent::Kind::Destroyed) {
    bool none_left;
    {
      std::lock_guard lock(windows_mutex_);
      none_left = windows_.empty();
    }
    // The application ends when its last window closes.
    if (none_left) request_exit(0);
  }
}

std::expected<void, Error> AppCore::emit(std::string_view event, const nlohmann::json& payload) {
  return deliver(std::nullopt, event, page_event_script(event, payload));
}

std::expected<void, Error> AppCore::emit_ordered(std::string_view event,
                                                 const nlohmann::ordered_json& payload) {
  return deliver(std::nullopt, event, page_event_script(event, payload));
}

std::expected<void, Error> AppCore::emit_to(std::string_view label, std::string_view event,
                                            const nlohmann::json& payload) {
  return deliver(std::string(label), event, page_event_script(event, payload));
}

bool AppCore::note_listener(std::string_view label, std::string_view address, std::string_view event) {
  auto core = find_core(label);
  if (!core) return true;
  std::string origin = listener_origin(address);
  if (origin != core->listen_origin) {
    core->listen_origin = std::move(origin);
    core->listened_events.clear();
  }
  std::string name(event);
  auto& events = core->listened_events;
  if (events.size() >= kMaxListenedEvents && !events.contains(name)) return false;
  events.emplace(std::move(name));
  return true;
}

std::expected<void, Error> AppCore::deliver(std::optional<std::string> label, std::string_view event,
                                            std::string script) {
  bool posted =
      post([this, label = std::move(label), event = std::string(event), script = std::move(script)] {
        std::vector<std::shared_ptr<WindowCore>> cores;
        {
          std::lock_guard lock(windows_mutex_);
          cores = windows_;
        }
        for (const auto& core : cores) {
          if (!core->native || (label && core->label != *label) || !core->listened_events.contains(event))
            continue;
          auto address = core->native->url();
          if (address && listener_origin(*address) == core->listen_origin) core->native->eval(script);
        }
      });
  if (!posted) return std::unexpected(loop_gone_error());
  return {};
}

std::vector<std::string> AppCore::framework_page_scripts() const {
  std::vector<std::string> scripts{
      channel::internals_script(bridge_->invoke_key(), bridge_->numbered_names())};
  if (context_.config.global_page_interface) {
    scripts.insert(scripts.end(), context_.global_scripts.begin(), context_.global_scripts.end());
  }
  return scripts;
}

std::optional<Caller> AppCore::caller_of(std::string_view webview_label) {
  auto core = find_core(webview_label);
  if (!core || !core->native) return std::nullopt;
  return Caller{
      .webview = {.label = std::string(webview_label),
                  .window = WindowHandle(core),
                  .address = core->native->url().value_or("")},
      .app = handle(),
  };
}

void AppCore::page_message(PageMessage message) {
  auto caller = caller_of(message.webview_label);
  if (!caller) return message.reply.reject(window_closed_text(message.webview_label));
  bridge_->on_message(std::move(message), std::move(*caller));
}

void AppCore::page_invoke(std::string_view webview_label, std::string name, InvokePayload payload,
                          Responder reply) {
  auto caller = caller_of(webview_label);
  if (!caller) return reply.reject(window_closed_text(webview_label));
  bridge_->on_call(std::move(name), std::move(payload), std::move(*caller), std::move(reply));
}

}  // namespace zv::fw::detail
