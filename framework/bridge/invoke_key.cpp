#include "framework/bridge/invoke_key.h"

#include <array>
#include <cstdint>

#include "framework/bridge/random_source.h"

namespace zv::fw {

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random(bytes);
  static constexpr char digits[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    key += digits[b >> 4];
    key += digits[b & 0xf];
  }
  return key;
}

bool invoke_key_matches(std::string_view expected, std::string_view given) noexcept {
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return diff == 0;
}

}  // namespace zv::fw
