#pragma once
// The page channel between the framework's page scripts and the native side.
//
// In the page's top frame, the framework's internals (main world) hand every call to a relay script that
// runs in a script world of the framework's own, where alone the channel's message handler exists; the
// relay puts the invoke key in front and posts the message. Frames other than the top one get neither
// script, and no page script can reach the handler. A message is JSON text with its members in this
// order and nothing between them, so that the native side decides a call before it reads the arguments:
//   {"k":<invoke key>,"id":<number>,"c":<page name>,"a":<JSON arguments>}
// or with "b":<base64 bytes> in place of "a" for a bytes payload. The answer is JSON text:
//   {"ok": true, "v": <value>} or {"ok": false, "v": <error text>}.
#include <string>
#include <string_view>

namespace zv::fw::channel {

// The script-message handler the relay posts to, and the script world it lives in.
inline constexpr std::string_view handler_name = "zvfw";
inline constexpr std::string_view world_name = "zv-fw";
// The page global of the framework's internals (read-only, not enumerable; it holds no secret).
inline constexpr std::string_view internals_global = "__ZV_FW_INTERNALS__";
// The page global of the framework's page interface.
inline constexpr std::string_view page_global = "__ZV_FW__";
// The framework's internal command by which a page fetches a channel's data; the access table never
// checks it.
inline constexpr std::string_view fetch_channel_command = "__zv_fw_fetch_channel";

// The internals: the invoke function, event dispatch, the drag regions. Main world, top frame.
std::string internals_script();
// The relay, holding `key` in its closure. The framework's own script world, top frame.
std::string relay_script(std::string_view key);

}  // namespace zv::fw::channel
