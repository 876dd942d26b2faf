#include "src/main/dispatcher.h"

#include <array>
#include <utility>

#include "framework/error.h"
#include "framework/invoke_args.h"
#include "framework/runtime/runtime.h"
#include "src/main/app_instance.h"
#include "src/main/further_window.h"
#include "src/main/gate_commands.h"
#include "src/main/tts_commands.h"
#include "src/main/update_commands.h"
#include "src/main/window_control.h"
#include "src/signin/signin_commands.h"

namespace zv::shell {
namespace {

fw::InvokeResult zelvi_gate_open(fw::InvokeRequest& call) { return gate_show(call.webview); }
fw::InvokeResult zelvi_app_ready(fw::InvokeRequest& call) { return app_ready(call.webview); }

fw::InvokeResult tts_available_command(fw::InvokeRequest&) { return tts_available(); }
fw::InvokeResult tts_speak_command(fw::InvokeRequest& call) {
  auto text = fw::args::required<std::string>(call, "text");
  ZV_TRY(text);
  auto lang = fw::args::optional<std::string>(call, "lang");
  ZV_TRY(lang);
  auto rate = fw::args::optional<double>(call, "rate");
  ZV_TRY(rate);
  return tts_speak(*text, *lang, rate->value_or(1.0));
}
fw::InvokeResult tts_stop_command(fw::InvokeRequest&) { return tts_stop(); }

constexpr std::array kShellCommands{
    Command{"zelvi_gate_open", Runs::OnCaller, zelvi_gate_open},
    Command{"zelvi_gate_show", Runs::OnCaller, zelvi_gate_open},
    Command{"zelvi_app_ready", Runs::OnCaller, zelvi_app_ready},
    Command{"zelvi_window_ctl", Runs::AsTask, zelvi_window_ctl},
    Command{"zelvi_open_window", Runs::AsTask, zelvi_open_window},
    Command{"zelvi_open_app_window", Runs::OnCaller, zelvi_open_app_window},
    Command{"tts_available", Runs::OnCaller, tts_available_command},
    Command{"tts_speak", Runs::OnCaller, tts_speak_command},
    Command{"tts_stop", Runs::OnCaller, tts_stop_command},
    Command{"zelvi_update_begin", Runs::OnCaller, zelvi_update_begin},
    Command{"zelvi_update_chunk", Runs::OnCaller, zelvi_update_chunk},
    Command{"zelvi_update_install", Runs::OnCaller, zelvi_update_install},
    Command{"zelvi_signin_state", Runs::OnCaller, zelvi_signin_state},
    Command{"zelvi_signin_mint", Runs::AsTask, zelvi_signin_mint},
    Command{"zelvi_signin_share", Runs::AsTask, zelvi_signin_share},
    Command{"zelvi_signin_forget", Runs::AsTask, zelvi_signin_forget},
    Command{"zelvi_signin_forget_here", Runs::AsTask, zelvi_signin_forget_here},
};

}  // namespace

bool dispatch(fw::InvokeRequest& call, std::span<const Command> commands) {
  for (const Command& command : commands) {
    if (command.name != call.name) continue;
    if (const auto* answering = std::get_if<AnsweringBody>(&command.body)) {
      (void)fw::runtime::Runtime::global().spawn(
          [body = *answering, owned = std::move(call)]() mutable { body(std::move(owned)); });
      return true;
    }
    const CommandBody body = std::get<CommandBody>(command.body);
    if (command.runs == Runs::OnCaller) {
      call.responder.answer(body(call));
    } else {
      // The task owns the call from here; one that the run time drops unrun still answers, through
      // the responder it carries.
      (void)fw::runtime::Runtime::global().spawn(
          [body, owned = std::move(call)]() mutable { owned.responder.answer(body(owned)); });
    }
    return true;
  }
  return false;
}

bool invoke_handler(fw::InvokeRequest& call) { return dispatch(call, kShellCommands); }

}  // namespace zv::shell
