#pragma once
// The shell's command dispatcher: picks a page's command by its name, takes its arguments and runs it.
#include "framework/invoke.h"

namespace zv::shell {

// False, and nothing else, for a name the shell has no command of.
bool invoke_handler(fw::InvokeRequest& call);

}  // namespace zv::shell
