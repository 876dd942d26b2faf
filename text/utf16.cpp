/*
 * Converts in both directions one code point at a time, appending to the caller's string and
 * stopping at the first ill-formed input. UTF-8 goes through decode_strict and utf8::append, and
 * the header supplies the surrogate arithmetic.
 */
#include "text/utf16.h"

#include "text/utf8.h"

namespace zv::text::utf16 {
namespace {

void put_unit(std::string& out, std::uint16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

std::expected<void, Utf16Failure> append_utf16le(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    // Moves i past the sequence itself, so the loop header has no increment.
    const auto decoded = utf8::decode_strict(utf8, i);
    if (!decoded) return std::unexpected(Utf16Failure::NotUtf8);
    const char32_t cp = *decoded;
    if (cp < 0x10000) {
      put_unit(out, static_cast<std::uint16_t>(cp));
    } else {
      // U+1F600 becomes D83D then DE00, written as the bytes 3D D8 00 DE.
      put_unit(out, high_surrogate(cp));
      put_unit(out, low_surrogate(cp));
    }
  }
  return {};
}

std::expected<void, Utf16Failure> append_utf8_of_utf16le(std::string& out, std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::unexpected(Utf16Failure::OddLength);
  const auto unit = [&](std::size_t index) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * index]) |
                                      static_cast<std::uint8_t>(bytes[2 * index + 1]) << 8);
  };
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t u = unit(i);
    char32_t cp = u;
    // The bound is tested before unit(i + 1) reads, so a high surrogate in last place falls
    // through and is refused.
    if (is_high_surrogate(u) && i + 1 < units && is_low_surrogate(unit(i + 1))) {
      cp = combine_surrogates(u, unit(i + 1));
      ++i;
    } else if (is_surrogate(u)) {
      return std::unexpected(Utf16Failure::UnpairedSurrogate);
    }
    utf8::append(out, cp);
  }
  return {};
}

}  // namespace zv::text::utf16
