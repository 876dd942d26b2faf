#pragma once
// The sizes that the window commands give windows: a default for a side the page left out, then bounds.
#include <optional>

#include "framework/geometry.h"

namespace zv::shell {

struct SideRule {
  double fallback;  // when the page gave no value (absent or null)
  double lowest;
  double highest;
};

struct SizeRule {
  SideRule width;
  SideRule height;
};

// `zelvi_window_ctl` "size".
inline constexpr SizeRule kControlSizeRule{{1280, 320, 7680}, {800, 240, 4320}};
// A new window of `zelvi_open_window`.
inline constexpr SizeRule kFurtherWindowSizeRule{{1280, 480, 7680}, {800, 360, 4320}};

// One side: the value as given (fractions included), raised to the lower bound, then lowered to the upper.
double bounded_side(std::optional<double> given, const SideRule& rule);

// Both sides, in the framework's whole logical pixels (each bounded side rounded to the nearest).
fw::Size bounded_size(std::optional<double> width, std::optional<double> height, const SizeRule& rule);

}  // namespace zv::shell
