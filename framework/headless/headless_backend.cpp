#include "framework/headless/headless_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace zv::fw::headless {

namespace {
constexpr std::string_view kLoopNotRunning = "the headless loop is not running";
constexpr std::string_view kNoSuchWindow = "no such window";
constexpr auto kHelperTimeLimit = std::chrono::seconds(20);
constexpr std::string_view kNoDecoderText = "the headless backend decodes no images";
Error loop_not_running_error() { return Error(std::string(kLoopNotRunning)); }
Error no_such_window_error() { return Error(std::string(kNoSuchWindow)); }

// The one display the headless backend pretends to have.
Monitor headless_monitor() {
  return Monitor{.name = "headless",
                 .position = {0, 0},
                 .size = {1920, 1080},
                 .work_position = {0, 0},
                 .work_size = {1920, 1080},
                 .scale_factor = 1.0};
}

// As a toolkit does, a size below the minimum is raised to it.
Size at_least(Size size, const std::optional<Size>& min) {
  Size floor = min.value_or(Size{});
  return {std::max(size.width, floor.width), std::max(size.height, floor.height)};
}
}  // namespace

// The loop and the window records. Records are read under the mutex from any thread and changed on the
// main thread only.
struct HeadlessBackend::Loop {
  BackendHost* host = nullptr;
  std::thread::id main_thread;

  std::mutex mutex;
  std::condition_variable changed;
  bool woken = false;
  bool quit = false;
  bool running = false;
  std::deque<std::function<void()>> helper_tasks;
  std::map<std::string, WindowRecord, std::less<>> records;

  // Runs what is pending: the helpers' tasks, then the host's posted tasks.
  void serve(std::unique_lock<std::mutex>& lock) {
    auto tasks = std::move(helper_tasks);
    helper_tasks.clear();
    woken = false;
    lock.unlock();
    for (auto& task : tasks) task();
    host->run_posted();
    lock.lock();
  }

  bool on_main() const { return std::this_thread::get_id() == main_thread; }

  // Runs `task` on the main thread and waits for it (inline on the main thread itself).
  std::expected<void, Error> run_helper(std::function<std::expected<void, Error>()> task) {
    if (on_main()) return task();
    auto done = std::make_shared<std::promise<std::expected<void, Error>>>();
    auto result = done->get_future();
    {
      std::lock_guard lock(mutex);
      if (!running) return std::unexpected(loop_not_running_error());
      helper_tasks.push_back([done, task = std::move(task)] { done->set_value(task()); });
      woken = true;
    }
    changed.notify_all();
    if (result.wait_for(kHelperTimeLimit) != std::future_status::ready) {
      return std::unexpected(loop_not_running_error());
    }
    return result.get();
  }

  // Posts `task` to the main thread without waiting; false when the loop does not run.
  bool post_helper(std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      if (!running && !on_main()) return false;
      helper_tasks.push_back(std::move(task));
      woken = true;
    }
    changed.notify_all();
    return true;
  }

  template <class F>
  auto with_record(std::string_view label, F f) {
    std::lock_guard lock(mutex);
    auto found = records.find(label);
    return f(found == records.end() ? nullptr : &found->second);
  }

  void focus(std::string_view label, bool gained) {
    std::vector<std::pair<std::string, bool>> events;
    {
      std::lock_guard lock(mutex);
      auto found = records.find(label);
      if (found == records.end()) return;
      if (gained) {
        for (auto& [other, record] : records) {
          if (other != label && record.focused) {
            record.focused = false;
            events.emplace_back(other, false);
          }
        }
      }
      if (found->second.focused != gained) {
        found->second.focused = gained;
        events.emplace_back(found->first, gained);
      }
    }
    for (const auto& [who, focused] : events) {
      host->window_event(who, WindowEvent{.kind = WindowEvent::Kind::Focus, .focused = focused});
    }
  }

  void destroy(std::string_view label) {
    bool existed;
    {
      std::lock_guard lock(mutex);
      existed = records.erase(std::string(label)) > 0;
    }
    if (existed) host->window_event(label, WindowEvent{.kind = WindowEvent::Kind::Destroyed});
  }
};

// A window's native side: its record in the loop.
// What it reports follows what a toolkit window under a window manager reports: a maximized window fills
// the work area and a full-screen one the display, a window shown takes the focus unless it was made not
// to, and centring places it in the middle of the work area.
class HeadlessBackend::Window final : public NativeWindow {
 public:
  Window(Loop& loop, std::string label, bool focus_on_show)
      : loop_(loop), label_(std::move(label)), focus_on_show_(focus_on_show) {}

  std::expected<std::string, Error> url() override {
    return read([](const WindowRecord& r) { return r.address; });
  }
  void show() override {
    bool was_visible = read([](const WindowRecord& r) { return r.visible; });
    change([](WindowRecord& r) { r.visible = true; });
    if (!was_visible && focus_on_show_) loop_.focus(label_, true);
  }
  void hide() override {
    bool was_focused = read([](const WindowRecord& r) { return r.focused; });
    change([](WindowRecord& r) { r.visible = false; });
    if (was_focused) loop_.focus(label_, false);
  }
  void close() override { loop_.destroy(label_); }
  void set_focus() override {
    change([](WindowRecord& r) { r.visible = true; });
    loop_.focus(label_, true);
  }
  void set_size(Size inner) override {
    change([inner](WindowRecord& r) { r.inner_size = at_least(inner, r.min_inner_size); });
    loop_.host->window_event(label_, WindowEvent{.kind = WindowEvent::Kind::Resized});
  }
  void center() override {
    change([](WindowRecord& r) {
      Monitor m = headless_monitor();
      Size outer = shown_size(r);
      auto middle = [](std::int32_t start, std::uint32_t room, std::uint32_t size) {
        return start + (static_cast<std::int32_t>(room) - static_cast<std::int32_t>(size)) / 2;
      };
      r.position = {middle(m.work_position.x, m.work_size.width, outer.width),
                    middle(m.work_position.y, m.work_size.height, outer.height)};
    });
  }
  void set_decorations(bool on) override {
    change([on](WindowRecord& r) { r.decorations = on; });
  }
  void set_fullscreen(bool on) override {
    change([on](WindowRecord& r) { r.fullscreen = on; });
  }
  void set_resizable(bool on) override {
    change([on](WindowRecord& r) { r.resizable = on; });
  }
  void maximize() override {
    change([](WindowRecord& r) { r.maximized = true; });
  }
  void unmaximize() override {
    change([](WindowRecord& r) { r.maximized = false; });
  }
  void set_title(const std::string& title) override {
    change([&](WindowRecord& r) { r.title = title; });
  }

  bool is_maximized() override {
    return read([](const WindowRecord& r) { return r.maximized; });
  }
  bool is_fullscreen() override {
    return read([](const WindowRecord& r) { return r.fullscreen; });
  }
  bool is_visible() override {
    return read([](const WindowRecord& r) { return r.visible; });
  }
  bool is_focused() override {
    return read([](const WindowRecord& r) { return r.focused; });
  }
  bool is_decorated() override {
    return read([](const WindowRecord& r) { return r.decorations; });
  }
  bool is_resizable() override {
    return read([](const WindowRecord& r) { return r.resizable; });
  }
  std::string title() override {
    return read([](const WindowRecord& r) { return r.title; });
  }
  Size inner_size() override { return read(shown_size); }
  Size outer_size() override { return read(shown_size); }
  Position inner_position() override { return read(shown_position); }
  Position outer_position() override { return read(shown_position); }
  double scale_factor() override { return 1.0; }
  bool is_minimized() override { return false; }
  bool is_always_on_top() override { return false; }
  bool prefers_dark_theme() override { return false; }
  std::optional<Monitor> current_monitor() override { return headless_monitor(); }
  // A record's menu bar takes no room: the web view fills the window.
  Position webview_position() override { return {0, 0}; }
  Size webview_size() override { return inner_size(); }

  void navigate(const std::string& url) override {
    change([&](WindowRecord& r) {
      r.address = url;
      r.navigations.push_back(url);
    });
  }
  void eval(const std::string& script) override {
    change([&](WindowRecord& r) { r.evaluated.push_back(script); });
  }
  void clear_browsing_data(std::function<void(std::expected<void, Error>)> done) override {
    change([](WindowRecord& r) { ++r.data_clears; });
    done({});
  }
  NativeWebView native_webview() override { return {}; }
  void on_navigation_failed(NavigationFailedHook hook) override {
    change([&](WindowRecord& r) { r.navigation_failed = std::move(hook); });
  }
  void show_html(const std::string& html) override {
    change([&](WindowRecord& r) {
      r.address = "about:blank";
      r.shown_html.push_back(html);
    });
  }
  void set_menu_bar(const MenuView& menu) override {
    change([&](WindowRecord& r) { r.menu_bar = menu; });
  }
  void popup_menu(const MenuView& menu, std::optional<Position> at) override {
    change([&](WindowRecord& r) { r.popups.push_back({menu, at}); });
  }

 private:
  static Size shown_size(const WindowRecord& r) {
    if (r.fullscreen) return headless_monitor().size;
    if (r.maximized) return headless_monitor().work_size;
    return r.inner_size;
  }
  static Position shown_position(const WindowRecord& r) {
    if (r.fullscreen) return headless_monitor().position;
    if (r.maximized) return headless_monitor().work_position;
    return r.position;
  }

  template <class F>
  std::invoke_result_t<F, const WindowRecord&> read(F f) {
    using R = std::invoke_result_t<F, const WindowRecord&>;
    return loop_.with_record(label_, [&](WindowRecord* r) { return r ? R(f(*r)) : R{}; });
  }
  template <class F>
  void change(F f) {
    loop_.with_record(label_, [&](WindowRecord* r) {
      if (r) f(*r);
      return 0;
    });
  }

  Loop& loop_;
  std::string label_;
  bool focus_on_show_;
};

HeadlessBackend::HeadlessBackend() : loop_(std::make_unique<Loop>()) {}
HeadlessBackend::~HeadlessBackend() = default;

std::expected<void, Error> HeadlessBackend::start(BackendHost& host) {
  loop_->host = &host;
  loop_->main_thread = std::this_thread::get_id();
  return {};
}

void HeadlessBackend::wake() {
  {
    std::lock_guard lock(loop_->mutex);
    loop_->woken = true;
  }
  loop_->changed.notify_all();
}

void HeadlessBackend::run() {
  std::unique_lock lock(loop_->mutex);
  loop_->main_thread = std::this_thread::get_id();
  loop_->running = true;
  loop_->quit = false;
  while (true) {
    loop_->changed.wait(lock, [&] { return loop_->woken || loop_->quit; });
    if (loop_->quit) break;
    loop_->serve(lock);
    if (loop_->quit) break;
  }
  loop_->running = false;
  // Helpers still waiting learn that their task will not run.
  auto dropped = std::move(loop_->helper_tasks);
  loop_->helper_tasks.clear();
  lock.unlock();
}

void HeadlessBackend::quit() {
  {
    std::lock_guard lock(loop_->mutex);
    loop_->quit = true;
  }
  loop_->changed.notify_all();
}

void HeadlessBackend::run_until(const std::function<bool()>& done) {
  std::unique_lock lock(loop_->mutex);
  while (!done()) {
    loop_->changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return loop_->woken; });
    if (loop_->woken) loop_->serve(lock);
  }
}

std::expected<std::unique_ptr<NativeWindow>, Error> HeadlessBackend::create_window(
    const WindowOptions& options) {
  WindowRecord record;
  record.label = options.label;
  record.address = options.address.resolved();
  record.title = options.title;
  record.min_inner_size = options.min_inner_size;
  record.inner_size = at_least(options.inner_size, options.min_inner_size);
  record.maximized = options.maximized;
  record.visible = options.visible;
  record.decorations = options.decorations;
  record.fullscreen = options.fullscreen;
  record.resizable = options.resizable;
  record.icon = options.icon.value_or(loop_->host->context().default_window_icon);
  record.page_scripts = loop_->host->framework_page_scripts();
  record.page_scripts.insert(record.page_scripts.end(), options.initialization_scripts.begin(),
                             options.initialization_scripts.end());
  {
    std::lock_guard lock(loop_->mutex);
    loop_->records.insert_or_assign(options.label, std::move(record));
  }
  if (options.visible && options.focused) loop_->focus(options.label, true);
  return std::make_unique<Window>(*loop_, options.label, options.focused);
}

std::vector<Monitor> HeadlessBackend::monitors() { return {headless_monitor()}; }
std::optional<Monitor> HeadlessBackend::primary_monitor() { return headless_monitor(); }
Position HeadlessBackend::cursor_position() { return {0, 0}; }
std::expected<Icon, Error> HeadlessBackend::decode_image(const std::vector<std::uint8_t>&) {
  return std::unexpected(Error(std::string(kNoDecoderText)));
}

std::optional<WindowRecord> HeadlessBackend::window(std::string_view label) {
  return loop_->with_record(label, [](WindowRecord* r) { return r ? std::optional(*r) : std::nullopt; });
}

std::expected<void, Error> HeadlessBackend::set_address(std::string_view label, std::string address) {
  return loop_->run_helper(
      [this, label = std::string(label), address = std::move(address)]() -> std::expected<void, Error> {
        bool found = loop_->with_record(label, [&](WindowRecord* r) {
          if (r) r->address = address;
          return r != nullptr;
        });
        if (!found) return std::unexpected(no_such_window_error());
        return {};
      });
}

std::expected<bool, Error> HeadlessBackend::fail_navigation(std::string_view label,
                                                            NavigationFailure failure) {
  // Shared with the task, which may outlive a helper that gave up waiting.
  auto handled = std::make_shared<std::atomic<bool>>(false);
  auto ran = loop_->run_helper([this, handled, label = std::string(label),
                                failure = std::move(failure)]() -> std::expected<void, Error> {
    auto record = window(label);
    if (!record) return std::unexpected(Error(std::string(kNoSuchWindow)));
    // Called outside the records' lock: the hook acts on the window itself.
    if (record->navigation_failed) {
      *handled = true;
      record->navigation_failed(failure);
    }
    return {};
  });
  if (!ran) return std::unexpected(ran.error());
  return handled->load();
}

std::expected<void, Error> HeadlessBackend::close_by_user(std::string_view label) {
  return loop_->run_helper([this, label = std::string(label)]() -> std::expected<void, Error> {
    if (!window(label)) return std::unexpected(no_such_window_error());
    loop_->destroy(label);
    return {};
  });
}

std::expected<void, Error> HeadlessBackend::set_focus_by_user(std::string_view label, bool focused) {
  return loop_->run_helper([this, label = std::string(label), focused]() -> std::expected<void, Error> {
    if (!window(label)) return std::unexpected(no_such_window_error());
    loop_->focus(label, focused);
    return {};
  });
}

namespace {

const MenuItemView* find_item(const std::vector<MenuItemView>& items, std::string_view id) {
  for (const auto& item : items) {
    if (item.kind != MenuItemView::Kind::Submenu && item.id == id) return &item;
    if (const MenuItemView* deeper = find_item(item.items, id)) return deeper;
  }
  return nullptr;
}

}  // namespace

std::expected<void, Error> HeadlessBackend::pick_menu_item(std::string_view label, std::string_view id) {
  return loop_->run_helper(
      [this, label = std::string(label), id = std::string(id)]() -> std::expected<void, Error> {
        auto record = window(label);
        if (!record) return std::unexpected(no_such_window_error());
        const MenuItemView* item = record->menu_bar ? find_item(record->menu_bar->items, id) : nullptr;
        if (!item && !record->popups.empty()) item = find_item(record->popups.back().menu.items, id);
        if (!item) return std::unexpected(Error("no menu item `" + id + "` shown in the window"));
        if (item->activated)
          item->activated(item->kind == MenuItemView::Kind::Check ? !item->checked : item->checked);
        return {};
      });
}

namespace {

// A responder whose answer fulfils a promise, as the page's promise would settle.
std::pair<Responder, std::future<InvokeResult>> promised_responder() {
  auto promise = std::make_shared<std::promise<InvokeResult>>();
  auto future = promise->get_future();
  return {Responder([promise](InvokeResult result) { promise->set_value(std::move(result)); }),
          std::move(future)};
}

}  // namespace

std::future<InvokeResult> HeadlessBackend::invoke(std::string_view label, std::string name,
                                                  InvokePayload payload) {
  auto [responder, future] = promised_responder();
  auto call = std::make_shared<std::tuple<std::string, std::string, InvokePayload, Responder>>(
      std::string(label), std::move(name), std::move(payload), std::move(responder));
  // Dropped unrun (the loop is gone), the call's responder answers with its dropped text.
  loop_->post_helper([this, call] {
    auto& [who, command, args, reply] = *call;
    loop_->host->page_invoke(who, std::move(command), std::move(args), std::move(reply));
  });
  return std::move(future);
}

std::string HeadlessBackend::invoke_key() const {
  return loop_->host ? loop_->host->invoke_key() : std::string();
}

std::future<InvokeResult> HeadlessBackend::post_message(std::string_view label, std::string body,
                                                        bool from_main_frame) {
  return post(PageMessage{.webview_label = std::string(label),
                          .from_main_frame = from_main_frame,
                          .body = std::move(body)});
}

std::future<InvokeResult> HeadlessBackend::post_call_number(std::string_view label, std::uint32_t number,
                                                            bool from_main_frame) {
  return post(PageMessage{.webview_label = std::string(label),
                          .from_main_frame = from_main_frame,
                          .call_number = number});
}

std::future<InvokeResult> HeadlessBackend::post(PageMessage message) {
  auto [responder, future] = promised_responder();
  message.reply = std::move(responder);
  auto posted = std::make_shared<PageMessage>(std::move(message));
  loop_->post_helper([this, posted] { loop_->host->page_message(std::move(*posted)); });
  return std::move(future);
}

}  // namespace zv::fw::headless
