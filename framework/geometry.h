#pragma once
// Sizes and positions of windows.
#include <cstdint>

namespace zv::fw {

// In logical (device-independent) pixels unless a name says otherwise.
struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

}  // namespace zv::fw
