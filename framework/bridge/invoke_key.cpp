#include "framework/bridge/invoke_key.h"

#include <sys/random.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zv::fw {

std::string make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      // Without a random source the bridge cannot be made safe: a fatal failure.
      std::fputs("the system's random source failed while making the invoke key\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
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
