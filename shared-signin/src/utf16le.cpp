#include "shared-signin/src/utf16le.h"

#include <cstdint>

#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/unicode_text.h"

namespace zv::signin {
namespace {

void put_unit(std::string& out, std::uint16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

void put_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::expected<std::string, std::string> utf8_to_utf16le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);  // exact for ASCII, the only text the record holds
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decode_utf8(text, i);
    if (!decoded) {
      secure_wipe(out);
      return std::unexpected("the text is not UTF-8");
    }
    char32_t cp = *decoded;
    if (cp < 0x10000) {
      put_unit(out, static_cast<std::uint16_t>(cp));
    } else {
      cp -= 0x10000;
      put_unit(out, static_cast<std::uint16_t>(0xD800 | (cp >> 10)));
      put_unit(out, static_cast<std::uint16_t>(0xDC00 | (cp & 0x3FF)));
    }
  }
  return out;
}

std::expected<std::string, std::string> utf16le_to_utf8(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::unexpected("the secret has an odd number of bytes");
  const auto unit = [&](std::size_t index) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * index]) |
                                      static_cast<std::uint8_t>(bytes[2 * index + 1]) << 8);
  };
  const std::size_t units = bytes.size() / 2;
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t u = unit(i);
    char32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      secure_wipe(out);
      return std::unexpected("the secret is not valid UTF-16 (unpaired surrogate)");
    }
    put_utf8(out, cp);
  }
  return out;
}

}  // namespace zv::signin
