#pragma once
// The framework's own answers to command calls that no handler takes.
#include <string>
#include <string_view>

namespace zv::fw::answers {

// A message on the page channel that did not come through the framework's page interface of a top frame.
inline constexpr std::string_view kChannelRefused =
    "invoke refused: not sent by the framework's page interface";

// "Command <name> not found": an admitted name that no handler bears (for a module command, the bare
// command name).
inline std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

// "plugin <module> not found": a module that is not registered.
inline std::string plugin_not_found(std::string_view module) {
  return "plugin " + std::string(module) + " not found";
}

}  // namespace zv::fw::answers
