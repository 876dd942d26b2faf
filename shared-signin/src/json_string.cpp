#include "shared-signin/src/json_string.h"

#include "text/utf8.h"

namespace zv::signin {
namespace {

template <typename String>
bool append_escaped(String& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      // Written as it is, once it is known to be well-formed UTF-8.
      const std::size_t from = at;
      if (!text::utf8::decode_strict(text, at)) return false;
      out.append(text.substr(from, at - from));
      continue;
    }
    ++at;
    switch (byte) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (byte < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(static_cast<char>(byte));
        }
    }
  }
  out.push_back('"');
  return true;
}

}  // namespace

bool append_json_string(std::string& out, std::string_view text) { return append_escaped(out, text); }
bool append_json_string(WipedString& out, std::string_view text) { return append_escaped(out, text); }

}  // namespace zv::signin
