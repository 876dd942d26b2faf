#pragma once
// The shell's command dispatcher: picks a page's command by its name, takes its arguments and runs it.
#include <span>
#include <string_view>
#include <variant>

#include "framework/invoke.h"

namespace zv::shell {

// How a command runs: to completion on the calling (main) thread, or as a detached task on the run
// time's workers, answering when it finishes.
enum class Runs { OnCaller, AsTask };

// A command's body takes its own arguments, in the order its command lists them, and the first that
// fails is the answer; its result resolves or rejects the call. A body that hands blocking work on may
// take the call's responder along and answer from there; what it returns then goes nowhere.
using CommandBody = fw::InvokeResult (*)(fw::InvokeRequest& call);
// A task's body that owns the call and answers it itself: at once, or later from the continuation of a
// blocking job, so that the worker it runs on is free while the job waits on a lock or the network.
using AnsweringBody = void (*)(fw::InvokeRequest call);

struct Command {
  std::string_view name;
  Runs runs;
  std::variant<CommandBody, AnsweringBody> body;  // an answering body always runs as a task
};

// Runs the command of `commands` whose name equals the call's, byte for byte (no prefix, trimming or
// case folding), and answers the call; a task is started and left to answer. False, and nothing else,
// when no name matches.
bool dispatch(fw::InvokeRequest& call, std::span<const Command> commands);

// The dispatcher over the shell's own commands.
bool invoke_handler(fw::InvokeRequest& call);

}  // namespace zv::shell
