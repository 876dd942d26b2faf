#include "framework/app_handle.h"

#include "framework/app_core.h"

namespace zv::fw {

const Context& AppHandle::context() const noexcept { return core_->context(); }

bool AppHandle::manage_erased(std::type_index type, std::shared_ptr<void> value) const {
  return core_->state().insert(type, std::move(value));
}

void* AppHandle::state_erased(std::type_index type) const { return core_->state().find(type); }

std::expected<WindowHandle, Error> AppHandle::create_window(WindowOptions options) const {
  std::expected<WindowHandle, Error> made = std::unexpected(detail::loop_gone_error());
  auto ran = core_->call([&] { made = core_->create_window(std::move(options)); });
  ZV_TRY(ran);
  return made;
}

std::optional<WindowHandle> AppHandle::get_window(std::string_view label) const {
  return core_->find_window(label);
}

std::vector<WindowHandle> AppHandle::windows() const { return core_->open_windows(); }

bool AppHandle::run_on_main(std::function<void()> task) const { return core_->post(std::move(task)); }

std::expected<void, Error> AppHandle::call_on_main_erased(std::function<void()> task) const {
  return core_->call(std::move(task));
}

std::expected<void, Error> AppHandle::emit(std::string_view event, const nlohmann::json& payload) const {
  return core_->emit(event, payload);
}

std::expected<void, Error> AppHandle::emit_ordered(std::string_view event,
                                                   const nlohmann::ordered_json& payload) const {
  return core_->emit_ordered(event, payload);
}

std::expected<void, Error> AppHandle::emit_to(std::string_view label, std::string_view event,
                                              const nlohmann::json& payload) const {
  return core_->emit_to(label, event, payload);
}

bool AppHandle::exit(int code) const {
  if (core_->on_main_thread()) {
    if (core_->loop_gone()) return false;
    core_->request_exit(code);
    return true;
  }
  return core_->post([core = core_.get(), code] { core->request_exit(code); });
}

bool AppHandle::is_main_thread() const noexcept { return core_->on_main_thread(); }

}  // namespace zv::fw
