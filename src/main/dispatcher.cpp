#include "src/main/dispatcher.h"

namespace zv::shell {

bool invoke_handler(fw::InvokeRequest&) { return false; }

}  // namespace zv::shell
