#include "framework/gtk/image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace zv::fw::gtk {

namespace {

constexpr std::string_view kBadImageText = "cannot decode the image: ";
constexpr std::string_view kUnknownFormatText = "not a PNG or ICO image";
constexpr std::string_view kTooLargeText = "the image is too large";

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 4> kIcoHeader{0, 0, 1, 0};  // reserved 0, type 1 (icon)

// The loader's module named by the bytes' own signature, never by a guess over every installed one.
const char* format_of(std::span<const std::uint8_t> bytes) {
  const auto starts_with = [&](const auto& head) {
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
  };
  if (starts_with(kPngSignature)) return "png";
  if (starts_with(kIcoHeader)) return "ico";
  return nullptr;
}

struct SizeCheck {
  bool too_large = false;
};

// Emitted once the image's size is known and before its pixels are allocated or decoded. A size of 0
// by 0 tells the module to stop there.
void on_size_prepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  const std::uint64_t bytes = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0)) * 4;
  if (bytes <= kMaxImageRgbaBytes) return;
  static_cast<SizeCheck*>(data)->too_large = true;
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// The pixels as straight RGBA rows, in one copy from the decoded image.
Icon rgba_of(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const std::size_t stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  Icon icon{.width = static_cast<std::uint32_t>(width),
            .height = static_cast<std::uint32_t>(height),
            .rgba = {}};
  icon.rgba.resize(std::size_t(width) * height * 4);
  std::uint8_t* out = icon.rgba.data();
  for (int row = 0; row < height; ++row) {
    const guint8* in = pixels + std::size_t(row) * stride;
    if (channels == 4) {
      std::memcpy(out, in, std::size_t(width) * 4);
      out += std::size_t(width) * 4;
      continue;
    }
    for (int x = 0; x < width; ++x, in += channels) {
      *out++ = in[0];
      *out++ = in[1];
      *out++ = in[2];
      *out++ = 0xff;
    }
  }
  return icon;
}

}  // namespace

std::expected<Icon, Error> decode_png_or_ico(std::span<const std::uint8_t> bytes) {
  const char* format = format_of(bytes);
  if (!format) return std::unexpected(Error(std::string(kBadImageText) + std::string(kUnknownFormatText)));
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format, &error);
  if (!loader) {
    std::string reason = error ? error->message : std::string(kUnknownFormatText);
    g_clear_error(&error);
    return std::unexpected(Error(std::string(kBadImageText) + reason));
  }
  SizeCheck check;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(on_size_prepared), &check);
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
  // A loader is closed in any case; after a failed write its answer adds nothing.
  const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
  GdkPixbuf* decoded = written && closed && !check.too_large ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  const bool usable = decoded && gdk_pixbuf_get_bits_per_sample(decoded) == 8 &&
                      gdk_pixbuf_get_colorspace(decoded) == GDK_COLORSPACE_RGB &&
                      gdk_pixbuf_get_n_channels(decoded) >= 3;
  std::expected<Icon, Error> out = std::unexpected(Error(""));
  if (check.too_large) {
    out = std::unexpected(Error(std::string(kBadImageText) + std::string(kTooLargeText)));
  } else if (!usable) {
    out = std::unexpected(Error(std::string(kBadImageText) + (error ? error->message : "not an image")));
  } else {
    out = rgba_of(decoded);
  }
  g_clear_error(&error);
  g_signal_handlers_disconnect_by_data(loader, &check);
  g_object_unref(loader);
  return out;
}

}  // namespace zv::fw::gtk
