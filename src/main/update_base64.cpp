#include "src/main/update_base64.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = std::uint8_t(i);
  for (unsigned char c : {'\t', '\n', '\r', ' '}) table[c] = kSkip;
  table['='] = kEnd;
  return table;
}

constexpr std::array<std::uint8_t, 256> kTable = make_table();

#if defined(__x86_64__)
// 32 symbols at a time with AVX2, while the block holds only symbols of the alphabet and the output has
// room for a whole 32-byte store (24 of them bytes of the text); anything else is left to the caller.
// The lookups by nibble classify and translate the symbols; the multiply-adds pack four 6-bit values
// into three bytes.
__attribute__((target("avx2"))) void decode_blocks_avx2(const unsigned char*& in, const unsigned char* end,
                                                        std::uint8_t*& out) {
  const __m256i lut_lo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
                                          0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11,
                                          0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i lut_hi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08,
                                          0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i lut_roll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
                                            19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i mask_2f = _mm256_set1_epi8(0x2f);
  const __m256i pack_shuffle = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1,
                                                0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i pack_lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, -1, -1);
  // With 44 symbols left the output has at least 32 bytes of room (three per four symbols, and three).
  while (end - in >= 44) {
    __m256i symbols = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    const __m256i hi_nibbles = _mm256_and_si256(_mm256_srli_epi32(symbols, 4), mask_2f);
    const __m256i lo = _mm256_shuffle_epi8(lut_lo, _mm256_and_si256(symbols, mask_2f));
    const __m256i hi = _mm256_shuffle_epi8(lut_hi, hi_nibbles);
    if (!_mm256_testz_si256(lo, hi)) return;  // a byte outside the alphabet
    const __m256i is_slash = _mm256_cmpeq_epi8(symbols, mask_2f);
    const __m256i roll = _mm256_shuffle_epi8(lut_roll, _mm256_add_epi8(is_slash, hi_nibbles));
    const __m256i values = _mm256_add_epi8(symbols, roll);
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    __m256i packed = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, pack_shuffle), pack_lanes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    out += 24;
    in += 32;
  }
}

// Asked on first use: by then the processor's model has been read, whatever the order in which the
// program's static values were made.
bool has_avx2() {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return avx2;
}
#endif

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
#if defined(__x86_64__)
    if (bits == 0 && has_avx2()) decode_blocks_avx2(in, end, out);
#endif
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
