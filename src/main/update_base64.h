#pragma once
// The decoder of the installer's chunks: base64 as pages write it, padding optional, broken into lines
// or not, ending at the first "=".
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zv::shell {

inline constexpr const char* kBadBase64 = "bad base64";

// The bytes of `text`: each symbol of the standard alphabet gives 6 bits, 8 buffered bits give a byte;
// tab, line feed, carriage return and blank are skipped; "=" ends the text unread; the bits left over
// at the end (fewer than 8) are dropped. Any other byte fails the whole text with "bad base64".
std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text);

}  // namespace zv::shell
