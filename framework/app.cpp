#include "framework/app.h"

#include "framework/app_core.h"

namespace zv::fw {

App::App(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

AppHandle App::handle() const { return core_->handle(); }

int App::run() { return core_->run(); }

}  // namespace zv::fw
