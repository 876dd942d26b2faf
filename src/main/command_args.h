#pragma once
// The arguments of the shell's commands that the page does not send. The calling window and the
// application handle come with every call (`call.webview.window`, `call.app`); every window holds
// exactly one web view, so the calling window can always be taken. The updater's state is the managed
// `UpdateSlot`, taken from the state store by its type under the argument name "slot".
#include <expected>
#include <string>

#include "framework/invoke.h"
#include "src/main/update_slot.h"

namespace zv::shell {

// Setup registers the slot before the first window exists; without it the argument cannot be taken.
std::expected<UpdateSlot*, std::string> take_slot(const fw::InvokeRequest& call);

}  // namespace zv::shell
