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

// The digits at the front of `text`, taken from it.
std::string_view take_digits(std::string_view& text) {
  std::size_t end = text.find_first_not_of("0123456789");
  if (end == std::string_view::npos) end = text.size();
  std::string_view digits = text.substr(0, end);
  text.remove_prefix(end);
  return digits;
}

}  // namespace

std::optional<CallMessage> read_call_message(std::string_view text, std::string_view key) {
  // <key>[<id>,"<name>",0,<JSON arguments>]   or   <key>[<id>,"<name>",1,"<base64>"]
  if (text.size() < key.size() || !invoke_key_matches(key, text.substr(0, key.size()))) return std::nullopt;
  text.remove_prefix(key.size());
  if (!take(text, "[") || take_digits(text).empty() || !take(text, ",")) return std::nullopt;
  auto name = read_bounded_json(take_string(text));
  if (!name || !name->is_string()) return std::nullopt;
  CallMessage call{.name = std::move(name->get_ref<std::string&>())};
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

std::string_view call_id(std::string_view text, std::size_t key_size) {
  if (text.size() <= key_size || text[key_size] != '[') return "0";
  text.remove_prefix(key_size + 1);
  std::string_view digits = take_digits(text);
  // Ids count from 1 and stay below 2^53: more digits than that name no call.
  if (digits.empty() || digits.size() > 16 || !text.starts_with(',')) return "0";
  return digits;
}

}  // namespace zv::fw::channel
