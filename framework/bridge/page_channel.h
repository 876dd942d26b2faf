#pragma once
// The page channel between the framework's page scripts and the native side.
//
// In the page's top frame, the framework's internals (main world, injected before any page script) hold
// the invoke key in their closure and post every call to the channel's message handler, whose reply
// answers it. The handler is there for every frame, but a message counts only with the key, and only the
// top frame's internals have it: no page script can read it, and a frame gets no internals at all. A
// call is one text, the key in front of a JSON array whose parts come in this order, so that the native
// side decides a call before it reads the arguments:
//   <invoke key>[<page name>,0,<JSON arguments>]   or, for bytes,   <invoke key>[<page name>,1,<base64>]
// A call without arguments of a name that the access table lists is sent as that name's number instead,
// its place among the table's names (`numbered_names`), to a handler of its own, named after the key
// (`numbered_handler_name`): a page can look a handler up by its name but never list the names, so only
// the internals can post there, and a number costs the two processes far less than a text to pass.
// The reply answers the call: the value's JSON text, built once on the native side (a null value goes
// back as null itself, which the internals read as the text "null"), or the error text with which the
// post is rejected.
#include <string>
#include <string_view>
#include <vector>

#include "framework/responder.h"

namespace zv::fw::channel {

// The script-message handler the internals post to.
inline constexpr std::string_view kHandlerName = "zvfw";
// The page global of the framework's internals (read-only, not enumerable; it holds no secret).
inline constexpr std::string_view kInternalsGlobal = "__ZV_FW_INTERNALS__";
// The page global of the framework's page interface.
inline constexpr std::string_view kPageGlobal = "__ZV_FW__";
// The framework's internal command by which a page fetches a channel's data; the access table never
// checks it.
inline constexpr std::string_view kFetchChannelCommand = "__zv_fw_fetch_channel";

// The handler of the numbered calls for `key`.
std::string numbered_handler_name(std::string_view key);

// The internals, holding `key` and the names numbered in `numbered` (a name's number is its place) in
// their closure: the invoke function, event dispatch, the drag regions. Main world, top frame.
std::string internals_script(std::string_view key, const std::vector<std::string_view>& numbered);

// The text of an answer: the value's JSON text, or the error text itself.
std::string answer_text(const InvokeResult& result);

}  // namespace zv::fw::channel
