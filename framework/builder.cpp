#include "framework/builder.h"

#include "framework/app_core.h"

namespace zv::fw {

Builder& Builder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::trust(TrustedCertificates certificates) {
  trusted_.push_back(std::move(certificates));
  return *this;
}

std::expected<App, Error> Builder::build(Context context, std::unique_ptr<Backend> backend) {
  if (!backend) return std::unexpected(Error("no backend to run the application on"));
  auto core = std::make_shared<detail::AppCore>(detail::AppCore::Parts{
      .context = std::move(context),
      .backend = std::move(backend),
      .handler = std::move(handler_),
      .setup = std::move(setup_),
      .trusted = std::move(trusted_),
  });
  ZV_TRY(core->start_backend());
  return App(std::move(core));
}

}  // namespace zv::fw
