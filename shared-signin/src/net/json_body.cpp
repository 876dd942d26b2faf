#include "shared-signin/src/net/json_body.h"

#include <cstdint>
#include <utility>

#include "shared-signin/src/unicode_text.h"

namespace zv::signin {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

JsonBody::JsonBody() { text_.push_back('{'); }

JsonBody& JsonBody::add_string(std::string_view name, std::string_view value) {
  begin_member(name);
  write_string(value);
  return *this;
}

JsonBody& JsonBody::add_bool(std::string_view name, bool value) {
  begin_member(name);
  text_.append(value ? "true" : "false");
  return *this;
}

std::optional<WipedString> JsonBody::finish() && {
  if (!valid_) return std::nullopt;
  text_.push_back('}');
  return std::move(text_);
}

void JsonBody::begin_member(std::string_view name) {
  if (text_.size() > 1) text_.push_back(',');
  write_string(name);
  text_.push_back(':');
}

void JsonBody::write_string(std::string_view text) {
  // At most six output bytes per input byte; reserving up front keeps the secret in one buffer.
  text_.reserve(text_.size() + text.size() * 6 + 2);
  auto escape_unit = [this](std::uint32_t unit) {
    text_.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) text_.push_back(hex_digits[(unit >> shift) & 0xF]);
  };
  text_.push_back('"');
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const auto code = decode_utf8(text, at);
      if (!code) {
        valid_ = false;
        return;
      }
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
      case '"': text_.append("\\\""); break;
      case '\\': text_.append("\\\\"); break;
      case '\b': text_.append("\\b"); break;
      case '\f': text_.append("\\f"); break;
      case '\n': text_.append("\\n"); break;
      case '\r': text_.append("\\r"); break;
      case '\t': text_.append("\\t"); break;
      default:
        if (byte < 0x20) {
          escape_unit(byte);
        } else {
          text_.push_back(static_cast<char>(byte));
        }
    }
  }
  text_.push_back('"');
}

}  // namespace zv::signin
