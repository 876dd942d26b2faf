#pragma once
// A built-in command module of the framework, called by the page as "plugin:<name>|<command>".
#include <string_view>

#include "framework/invoke.h"

namespace zv::fw {

class Module {
 public:
  virtual ~Module() = default;
  virtual std::string_view name() const = 0;
  // Runs `command` on the main thread and answers the call (now or later). False when the module has no
  // such command; the call is then left unanswered.
  virtual bool handle(std::string_view command, InvokeRequest& call) = 0;
};

}  // namespace zv::fw
