#pragma once
// UTF-16: its surrogate code units, and the conversion between UTF-8 text and UTF-16 little-endian bytes
// (code units of two bytes, low byte first, no byte-order mark and no terminating NUL).
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zv::text::utf16 {

constexpr bool is_high_surrogate(std::uint32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(std::uint32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool is_surrogate(std::uint32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDFFF; }

// The code point of a high and a low surrogate.
constexpr char32_t combine_surrogates(std::uint32_t high, std::uint32_t low) noexcept {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
}

// The high and the low surrogate of a code point past U+FFFF.
constexpr std::uint16_t high_surrogate(char32_t cp) noexcept {
  return static_cast<std::uint16_t>(0xD800 | ((cp - 0x10000) >> 10));
}
constexpr std::uint16_t low_surrogate(char32_t cp) noexcept {
  return static_cast<std::uint16_t>(0xDC00 | ((cp - 0x10000) & 0x3FF));
}

enum class Utf16Failure { NotUtf8, OddLength, UnpairedSurrogate };

// Appends UTF-8 text as UTF-16LE bytes; refused (NotUtf8) when the text is not well-formed UTF-8, with `out`
// holding the part converted so far (a caller of secrets wipes it either way).
std::expected<void, Utf16Failure> append_utf16le(std::string& out, std::string_view utf8);

// Appends UTF-16LE bytes as UTF-8 text; refused (OddLength, UnpairedSurrogate) for an odd number of bytes or
// a surrogate without its partner, with `out` holding the part converted so far.
std::expected<void, Utf16Failure> append_utf8_of_utf16le(std::string& out, std::string_view bytes);

}  // namespace zv::text::utf16
