#pragma once
// Images that pages hand to the framework, decoded to RGBA. Only PNG and ICO are read, and an image
// whose RGBA pixels would pass a fixed bound is refused before a pixel is decoded: a few bytes can
// claim billions of pixels.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "framework/context.h"
#include "framework/error.h"

namespace zv::fw::gtk {

inline constexpr std::size_t kMaxImageRgbaBytes = 32 * 1024 * 1024;

std::expected<Icon, Error> decode_png_or_ico(std::span<const std::uint8_t> bytes);

}  // namespace zv::fw::gtk
