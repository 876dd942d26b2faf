#pragma once
// The default window icon: the 16-pixel image of desktop-icons/icon.ico, taken out of that file by the
// build. Every window that sets no icon of its own shows it.
#include <cstdint>
#include <span>

#include "framework/context.h"

namespace zv::manifest {

inline constexpr std::uint32_t kWindowIconSide = 16;
inline constexpr std::size_t kWindowIconBytes = kWindowIconSide * kWindowIconSide * 4;

// 16 by 16 pixels, red, green, blue, alpha (not premultiplied), rows from the top: 1,024 bytes.
std::span<const std::uint8_t, kWindowIconBytes> window_icon_rgba();

// The same pixels as the framework's icon record.
fw::Icon default_window_icon();

}  // namespace zv::manifest
