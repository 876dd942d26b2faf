#pragma once
// Reading a call on the page channel in the order the internals write it (see page_channel.h): the key,
// the page name, then the arguments. The head is read without touching the arguments, so a call can
// be decided before its payload costs anything; the payload's text is handed back as it stands.
#include <optional>
#include <string>
#include <string_view>

namespace zv::fw::channel {

struct CallMessage {
  std::string name;  // the page name, decoded
  enum class Payload { Json, Bytes } payload_kind = Payload::Json;
  // The arguments' JSON text, or the bytes' base64 text without its quotes.
  std::string_view payload;
};

// Printable ASCII without quote or backslash: text that a JSON string holds as itself, with nothing to
// decode or escape.
bool is_plain_text(std::string_view text);

// Nothing when the text is not in the relay's form or does not carry `key`.
std::optional<CallMessage> read_call_message(std::string_view text, std::string_view key);

}  // namespace zv::fw::channel
