#include "shared-signin/src/unicode_text.h"

#include <cstdint>
#include <optional>

namespace zv::signin {
namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

// Decodes one well-formed UTF-8 sequence at the start of `bytes`.
std::optional<Decoded> decode_one(std::string_view bytes) noexcept {
  if (bytes.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length;
  char32_t cp;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return Decoded{cp, length};
}

// The well-formed UTF-8 sequence that ends the text, if any.
std::optional<Decoded> decode_last(std::string_view text) noexcept {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const auto decoded = decode_one(text.substr(text.size() - length));
    if (decoded && decoded->length == length) return decoded;
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at) noexcept {
  const auto decoded = decode_one(text.substr(at));
  if (!decoded) return std::nullopt;
  at += decoded->length;
  return decoded->code_point;
}

bool valid_utf8(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const auto decoded = decode_one(bytes);
    if (!decoded) return false;
    bytes.remove_prefix(decoded->length);
  }
  return true;
}

bool is_white_space(char32_t cp) noexcept {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_white_space(std::string_view text) noexcept {
  while (const auto decoded = decode_one(text)) {
    if (!is_white_space(decoded->code_point)) break;
    text.remove_prefix(decoded->length);
  }
  while (const auto decoded = decode_last(text)) {
    if (!is_white_space(decoded->code_point)) break;
    text.remove_suffix(decoded->length);
  }
  return text;
}

}  // namespace zv::signin
