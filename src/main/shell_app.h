#pragma once
// The shell's application as the program builds it, for the program and for what measures it: the
// builder with the dispatcher, the setup hook and the hosts' extra trust, and the context built on a
// thread of its own with a big stack.
#include "framework/builder.h"
#include "manifest/app_context.h"
#include "src/main/setup.h"

namespace zv::shell {

// The builder with `invoke_handler` as its one command handler and `setup_shell` as its setup hook,
// which owns `inputs` until it runs.
fw::Builder shell_builder(SetupInputs inputs);

// Builds the application context on a thread with an 8 MiB stack and waits for it; a thread that cannot
// be started is a fatal failure.
manifest::ApplicationContext build_context_on_its_own_thread(const manifest::EmbeddedAssetTable& assets);

}  // namespace zv::shell
