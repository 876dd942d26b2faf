#pragma once
// The application context: everything the framework must know about this application before its first
// window exists. Every value is built in; nothing here reads a file, the environment or the command line.
#include "framework/context.h"
#include "manifest/embedded_assets.h"

namespace zv::manifest {

using ApplicationContext = fw::Context;

// Builds the complete context into `out`, once, on the context thread while `main` waits. `assets` stays
// the caller's; the context keeps a copy of it. A built-in text that fails to parse (which cannot happen
// with the texts the program carries) ends the process at once as failed, from the calling thread.
void app_context(const EmbeddedAssetTable& assets, ApplicationContext& out);

}  // namespace zv::manifest
