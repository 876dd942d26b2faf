#include "framework/bridge/call_message.h"

#include "framework/bridge/bounded_json.h"
#include "framework/bridge/invoke_key.h"

namespace zv::fw::channel {

namespace {

// Takes `literal` from the front of `text`.
bool take(std::string_view& text, std::string_view literal) {
  if (!text.starts_with(literal)) return false;
  text.remove_prefix(literal.size());
  return true;
}

// The JSON string at the front of `text` (quotes included), taken from it; empty when there is none.
std::string_view take_string(std::string_view& text) {
  if (text.empty() || text[0] != '"') return {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      std::string_view string = text.substr(0, i + 1);
      text.remove_prefix(i + 1);
      return string;
    }
  }
  return {};
}

}  // namespace

bool is_plain_text(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  }
  return true;
}

std::optional<CallMessage> read_call_message(std::string_view text, std::string_view key) {
  // <key>["<name>",0,<JSON arguments>]   or   <key>["<name>",1,"<base64>"]
  if (text.size() < key.size() || !invoke_key_matches(key, text.substr(0, key.size()))) return std::nullopt;
  text.remove_prefix(key.size());
  if (!take(text, "[")) return std::nullopt;
  std::string_view quoted = take_string(text);
  if (quoted.empty()) return std::nullopt;
  CallMessage call;
  if (std::string_view inner = quoted.substr(1, quoted.size() - 2); is_plain_text(inner)) {
    call.name = inner;  // names are plain text: nothing to decode
  } else {
    auto name = read_bounded_json(quoted);
    if (!name || !name->is_string()) return std::nullopt;
    call.name = std::move(name->get_ref<std::string&>());
  }
  if (!text.ends_with(']')) return std::nullopt;
  text.remove_suffix(1);
  if (take(text, ",0,")) {
    call.payload = text;
    return call;
  }
  if (take(text, ",1,\"") && text.ends_with('"')) {
    call.payload_kind = CallMessage::Payload::Bytes;
    call.payload = text.substr(0, text.size() - 1);
    return call;
  }
  return std::nullopt;
}

}  // namespace zv::fw::channel
