#pragma once
// A command call from a page, as the framework hands it to the application's command handler.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/acl/command_access_table.h"
#include "framework/app_handle.h"
#include "framework/responder.h"
#include "framework/window.h"

namespace zv::fw {

// The call's arguments: a JSON value (normally an object), or raw bytes when the page sent bytes.
using InvokePayload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// The web view whose page made the call.
struct CallingWebview {
  std::string label;    // the web view's own label (its window's label)
  WindowHandle window;  // the window that holds it
  std::string address;  // its current address at the moment of the call
};

struct InvokeRequest {
  std::string name;  // exactly as the page sent it
  InvokePayload payload;
  CallingWebview webview;
  AppHandle app;
  Responder responder;
  // The grants of the access table that admitted the call, in table order (a view into the context's
  // table, which lives as long as the application).
  acl::AdmittedGrants grants;
};

// The application's one command handler, called on the main thread for every admitted call that is not
// one of the framework's own commands. It may move the request (its responder above all) elsewhere and
// answer later from any thread. Returning false means "not mine": the framework then answers
// "Command <name> not found" if the responder is still unanswered.
using InvokeHandler = std::function<bool(InvokeRequest&)>;

}  // namespace zv::fw
