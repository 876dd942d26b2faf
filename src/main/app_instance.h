#pragma once
// `zelvi_open_app_window`: a new instance of the shell, an independent process that opens on the given
// page of the panel host.
#include <expected>
#include <string>
#include <string_view>

#include "framework/invoke.h"
#include "framework/responder.h"

namespace zv::shell {

inline constexpr const char* kAppWindowNoPanel = "zelvi_open_app_window: no panel address";
inline constexpr const char* kAppWindowBadAddress = "bad address";
inline constexpr const char* kAppWindowForeignHost = "foreign host refused";

// The full path of the running program's own executable, or the operating system's error text. When the
// file was replaced or removed on disk while the program runs, the path it was started from.
std::expected<std::string, std::string> own_executable_path();

// Checks `url`, then starts the own executable with the address in the URL parser's form as its one
// argument: environment, working directory and standard streams are the shell's, and the process is not
// waited for.
fw::InvokeResult open_app_window(std::string_view url);

// The command: takes `url`, then starts the instance.
fw::InvokeResult zelvi_open_app_window(fw::InvokeRequest& call);

}  // namespace zv::shell
