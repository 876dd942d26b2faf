#include "src/main/update_base64.h"

#include <array>

namespace zv::shell {
namespace {

// What each byte is to the decoder: a 6-bit value, or one of these marks.
constexpr std::uint8_t kSkip = 0x40;
constexpr std::uint8_t kEnd = 0x41;
constexpr std::uint8_t kBad = 0x42;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kBad);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = std::uint8_t(i);
  for (unsigned char c : {'\t', '\n', '\r', ' '}) table[c] = kSkip;
  table['='] = kEnd;
  return table;
}

constexpr std::array<std::uint8_t, 256> kTable = make_table();

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  // Room for three bytes per four symbols, and three more, before decoding starts.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::uint8_t* out = bytes.data();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = in + text.size();
  std::uint32_t buffer = 0;  // the buffered bits, in its low `bits` bits
  unsigned bits = 0;
  while (in < end) {
    // With nothing buffered, four symbols at a time are three whole bytes.
    while (bits == 0 && end - in >= 4) {
      const std::uint32_t a = kTable[in[0]], b = kTable[in[1]], c = kTable[in[2]], d = kTable[in[3]];
      if ((a | b | c | d) >= 0x40) break;
      const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
      out[0] = std::uint8_t(group >> 16);
      out[1] = std::uint8_t(group >> 8);
      out[2] = std::uint8_t(group);
      out += 3;
      in += 4;
    }
    if (in == end) break;
    const std::uint8_t value = kTable[*in++];
    if (value < 0x40) {
      buffer = (buffer << 6 | value) & 0xFFFFFF;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        *out++ = std::uint8_t(buffer >> bits);
      }
    } else if (value == kEnd) {
      break;
    } else if (value == kBad) {
      return std::unexpected(kBadBase64);
    }
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return bytes;
}

}  // namespace zv::shell
