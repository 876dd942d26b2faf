#pragma once
// The page gates: how the panel learns that it runs as the shell's own page (and has its window shown).
#include "framework/invoke.h"
#include "framework/responder.h"

namespace zv::shell {

inline constexpr const char* kGateRefused = "gate: not the application's own page";
inline constexpr const char* kReadyRefused = "ready: not the application's own page";

// Both run on the main thread as the call arrives, so they judge the address that the call was made from.
// zelvi_gate_open and zelvi_gate_show: shows the calling window when it holds the own page.
fw::InvokeResult gate_show(const fw::CallingWebview& caller);
// zelvi_app_ready: answers whether the caller is the own page, and changes nothing.
fw::InvokeResult app_ready(const fw::CallingWebview& caller);

}  // namespace zv::shell
