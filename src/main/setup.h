#pragma once
// The setup hook: runs once on the main thread before any window exists, and leaves the application
// with its main window.
#include <expected>
#include <string>

#include "framework/app_handle.h"
#include "framework/error.h"

namespace zv::shell {

struct SetupInputs {
  std::string title;
  std::string start_address;
};

std::expected<void, fw::Error> setup_shell(SetupInputs inputs, fw::AppHandle app);

}  // namespace zv::shell
