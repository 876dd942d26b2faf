#pragma once
// Sizes and positions of windows.
#include <cstdint>
#include <string>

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

// A display, in logical pixels of the desktop's coordinates.
struct Monitor {
  std::string name;
  Position position;
  Size size;
  Position work_position;  // the part not taken by panels and docks
  Size work_size;
  double scale_factor = 1.0;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

}  // namespace zv::fw
