#include "src/main/dispatcher.h"

#include <array>
#include <string_view>

#include "src/main/gate_commands.h"

namespace zv::shell {
namespace {

// A command that runs to completion on the calling (main) thread. It takes its own arguments, in the
// order its table lists them, and the first that fails is the answer.
using InlineCommand = fw::InvokeResult (*)(fw::InvokeRequest& call);

fw::InvokeResult zelvi_gate_open(fw::InvokeRequest& call) { return gate_show(call.webview.window); }
fw::InvokeResult zelvi_app_ready(fw::InvokeRequest& call) { return app_ready(call.webview.window); }

struct InlineEntry {
  std::string_view name;
  InlineCommand run;
};

// Names are matched whole, byte for byte: no prefix, trimming or case folding.
constexpr std::array kInlineCommands{
    InlineEntry{"zelvi_gate_open", zelvi_gate_open},
    InlineEntry{"zelvi_gate_show", zelvi_gate_open},
    InlineEntry{"zelvi_app_ready", zelvi_app_ready},
};

}  // namespace

bool invoke_handler(fw::InvokeRequest& call) {
  for (const auto& command : kInlineCommands) {
    if (command.name == call.name) {
      call.responder.answer(command.run(call));
      return true;
    }
  }
  return false;
}

}  // namespace zv::shell
