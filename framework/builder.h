#pragma once
// The application builder: the one command handler, the setup hook and the trust settings, then the
// application built from the context and a backend (GTK for the program, headless for unit tests).
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/backend.h"
#include "framework/context.h"
#include "framework/error.h"
#include "framework/invoke.h"

namespace zv::fw {

// Runs exactly once, on the main thread, before any window exists. An error ends the process as a fatal
// failure.
using SetupHook = std::function<std::expected<void, Error>(AppHandle)>;

// Certificates the web views trust beyond the system's store, for the named hosts only: exactly the
// certificates of the PEM file (a server's own certificate chain), nothing that they issued.
struct TrustedCertificates {
  std::filesystem::path pem_file;
  std::vector<std::string> hosts;
};

class Builder {
 public:
  Builder& invoke_handler(InvokeHandler handler);
  Builder& setup(SetupHook hook);
  Builder& trust(TrustedCertificates certificates);

  // Starts the backend (on the calling thread, which must then call run()) and builds the application.
  // Fails when the backend cannot start (no display) or a trust file cannot be read.
  std::expected<App, Error> build(Context context, std::unique_ptr<Backend> backend);

 private:
  InvokeHandler handler_;
  SetupHook setup_;
  std::vector<TrustedCertificates> trusted_;
};

}  // namespace zv::fw
