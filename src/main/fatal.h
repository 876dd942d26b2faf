#pragma once
// Unrecoverable failures: the message goes to standard error and the whole process ends at once as
// failed, without clean-up, from whichever thread met it.
#include <string_view>

namespace zv::shell {

[[noreturn]] void fatal(std::string_view message);

}  // namespace zv::shell
