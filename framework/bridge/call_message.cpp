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

std::optional<CallMessage> read_call_message(std::string_view text, std::string_view key) {
  // {"k":"<key>","id":<digits>,"c":"<name>"   then   }   or   ,"a":<JSON>}   or   ,"b":"<base64>"}
  if (!take(text, "{\"k\":\"") || text.size() < key.size() || !invoke_key_matches(key, text.substr(0, key.size()))) {
    return std::nullopt;
  }
  text.remove_prefix(key.size());
  if (!take(text, "\",\"id\":")) return std::nullopt;
  std::size_t digits = text.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos) return std::nullopt;
  text.remove_prefix(digits);
  if (!take(text, ",\"c\":")) return std::nullopt;
  auto name = read_bounded_json(take_string(text));
  if (!name || !name->is_string()) return std::nullopt;

  CallMessage call{.name = std::move(name->get_ref<std::string&>())};
  if (text == "}") return call;
  if (take(text, ",\"a\":")) {
    if (!text.ends_with('}')) return std::nullopt;
    call.payload_kind = CallMessage::Payload::Json;
    call.payload = text.substr(0, text.size() - 1);
    return call;
  }
  if (take(text, ",\"b\":\"")) {
    if (!text.ends_with("\"}")) return std::nullopt;
    call.payload_kind = CallMessage::Payload::Bytes;
    call.payload = text.substr(0, text.size() - 2);
    return call;
  }
  return std::nullopt;
}

}  // namespace zv::fw::channel
