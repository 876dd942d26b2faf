#include "src/main/command_args.h"

#include "framework/invoke_args.h"

namespace zv::shell {

std::expected<UpdateSlot*, std::string> take_slot(const fw::InvokeRequest& call) {
  if (UpdateSlot* slot = call.app.state<UpdateSlot>()) return slot;
  return std::unexpected(fw::args::invalid_args("slot", call.name, "no UpdateSlot is managed"));
}

}  // namespace zv::shell
