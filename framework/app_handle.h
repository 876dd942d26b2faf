#pragma once
// The application handle: a cheap copyable reference to the running application, usable from any thread.
// It gives the context, the managed-state store, the windows, posting to the main thread, and exit.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/context.h"
#include "framework/error.h"
#include "framework/window.h"

namespace zv::fw {

class AppHandle {
 public:
  const Context& context() const noexcept;

  // Managed state, one value per type, living as long as the application. A second registration of a
  // type keeps the first value and returns false. The store hands out pointers to the values themselves:
  // a value shared between threads guards itself.
  template <class T>
  bool manage(T value) const {
    using V = std::decay_t<T>;
    return manage_erased(typeid(V), std::make_shared<V>(std::move(value)));
  }
  // The same for a value built in place from `args`, for types that cannot move (one holding a mutex).
  template <class T, class... Args>
  bool emplace(Args&&... args) const {
    return manage_erased(typeid(T), std::make_shared<T>(std::forward<Args>(args)...));
  }
  // The managed value of type T, or null when none was registered.
  template <class T>
  T* state() const {
    return static_cast<T*>(state_erased(typeid(T)));
  }

  // Windows. Creating one is carried out on the main thread; from another thread the call waits for it.
  std::expected<WindowHandle, Error> create_window(WindowOptions options) const;
  std::optional<WindowHandle> get_window(std::string_view label) const;
  std::vector<WindowHandle> windows() const;  // the open windows, in order of creation

  // Posts `task` to the main loop and returns at once (also on the main thread itself). False when the
  // loop is gone; the task is then dropped without running.
  bool run_on_main(std::function<void()> task) const;

  // Runs `task` on the main thread and waits for its result: inline when already there, else posted.
  // Answers an error value when the loop is gone or ends before the task ran; never waits forever on a
  // loop that no longer runs.
  template <class F>
  auto call_on_main(F&& task) const -> std::expected<std::invoke_result_t<F>, Error> {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
      return call_on_main_erased(std::function<void()>(std::forward<F>(task)));
    } else {
      std::optional<R> result;
      auto ran = call_on_main_erased([&] { result.emplace(std::forward<F>(task)()); });
      if (!ran) return std::unexpected(std::move(ran.error()));
      return std::move(*result);
    }
  }

  // Sends an event with a JSON payload to every web view's page listeners. From any thread.
  std::expected<void, Error> emit(std::string_view event, const nlohmann::json& payload) const;
  // The same with a payload whose members keep the order in which they were inserted.
  std::expected<void, Error> emit_ordered(std::string_view event,
                                          const nlohmann::ordered_json& payload) const;
  // The same, to the page listeners of one window.
  std::expected<void, Error> emit_to(std::string_view label, std::string_view event,
                                     const nlohmann::json& payload) const;

  // Asks the application to end with `code`: every window closes and run() returns the code. From any
  // thread (posted; on the main thread the request takes effect at once). False when the loop is already
  // gone.
  bool exit(int code) const;

  // The calling thread is the one that runs the main loop.
  bool is_main_thread() const noexcept;

  friend bool operator==(const AppHandle& a, const AppHandle& b) noexcept { return a.core_ == b.core_; }

 private:
  friend class detail::AppCore;
  friend class App;
  explicit AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

  bool manage_erased(std::type_index type, std::shared_ptr<void> value) const;
  void* state_erased(std::type_index type) const;
  std::expected<void, Error> call_on_main_erased(std::function<void()> task) const;

  std::shared_ptr<detail::AppCore> core_;
};

}  // namespace zv::fw
