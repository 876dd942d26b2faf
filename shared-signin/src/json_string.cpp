#include "shared-signin/src/json_string.h"

#include <cstdint>

#include "shared-signin/src/unicode_text.h"

namespace zv::signin {
namespace {

template <typename String>
bool append_escaped(String& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto escape_unit = [&out](std::uint32_t unit) {
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
  };
  out.push_back('"');
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const auto code = decode_utf8(text, at);
      if (!code) return false;
      if (*code >= 0x10000) {
        const std::uint32_t offset = *code - 0x10000;
        escape_unit(0xD800 + (offset >> 10));
        escape_unit(0xDC00 + (offset & 0x3FF));
      } else {
        escape_unit(*code);
      }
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
          escape_unit(byte);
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
