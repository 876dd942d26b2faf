#pragma once
// The page channel between the framework's page script and the native side: names shared by both.
#include <string_view>

namespace zv::fw::channel {

// The script-message handler the framework's page script posts to.
inline constexpr std::string_view handler_name = "zvfw";
// The page global of the framework's internals (non-enumerable, read-only; it holds no secret).
inline constexpr std::string_view internals_global = "__ZV_FW_INTERNALS__";
// The page global of the framework's page interface.
inline constexpr std::string_view page_global = "__ZV_FW__";

}  // namespace zv::fw::channel
