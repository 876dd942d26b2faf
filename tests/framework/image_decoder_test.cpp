// Images from pages: PNG and ICO only, and no image whose pixels would pass the bound, refused before a
// pixel is decoded.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <iterator>
#include <string>

#include "framework/gtk/image_decoder.h"

namespace zv::fw::gtk {
namespace {

// A file that cannot be opened gives an empty vector, not an error, so a wrong path shows up later
// as a failed decode.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CRC-32 that PNG chunks carry, computed bit by bit without a table. The four bytes "IEND"
// alone give 0xae426082.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffff;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

// Most significant byte first, as PNG stores its numbers: 4097 becomes 00 00 10 01.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have at least four characters; exactly four are used.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, crc32(typed.data(), typed.size()));
}

// A well-formed PNG head claiming `width` by `height` RGBA pixels, with the start of a zlib stream.
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  // Far too little data for the claimed pixels: 100000 by 100000 in RGBA would take 40,000,000,000
  // bytes, but the file stays tiny.
  chunk(out, "IDAT", {0x78, 0x9c, 0x63, 0x00, 0x00});
  chunk(out, "IEND", {});
  return out;
}

// An RGB image (no alpha) whose rows are padded, encoded as PNG by gdk-pixbuf itself.
std::vector<std::uint8_t> rgb_png(int width, int height) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Rows must be addressed by the stride: 5 pixels of 3 bytes fill 15 bytes, and the row is padded
  // to 16.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      guint8* p = pixels + y * stride + x * 3;
      // The colours encode the position. They fit a byte only up to x = 6 and y = 5; beyond that
      // they wrap.
      p[0] = static_cast<guint8>(x * 40);
      p[1] = static_cast<guint8>(y * 50);
      p[2] = 7;
    }
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  // Copies the encoded bytes, because the buffer belongs to the caller and is freed with g_free
  // just below.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return out;
}

TEST(ImageDecoder, RefusesOtherFormatsAndImagesTooLargeToHold) {
  const std::string pbm = "P4\n4 99999994\n\x01";  // 15 bytes claiming 4 by 99,999,994 pixels
  ASSERT_EQ(pbm.size(), 15u);
  const std::pair<std::string, std::vector<std::uint8_t>> cases[] = {
      {"pbm", std::vector<std::uint8_t>(pbm.begin(), pbm.end())},
      {"xpm", {'/', '*', ' ', 'X', 'P', 'M', ' ', '*', '/'}},
      {"svg", {'<', 's', 'v', 'g', '/', '>'}},
      {"empty", {}},
      {"png of 4 x 99999994", png_claiming(4, 99999994)},
      {"png of 100000 x 100000", png_claiming(100000, 100000)},
      {"png just over the bound", png_claiming(4097, 2048)},
  };
  for (const auto& [name, bytes] : cases) {
    const auto decoded = decode_png_or_ico(bytes);
    // This has to stop the test, since the next line reads error(), which exists only after a
    // refusal.
    ASSERT_FALSE(decoded) << name;
    EXPECT_TRUE(decoded.error().message.starts_with("cannot decode the image: ")) << name;
  }
  // The pixel data is broken too, so only the exact message shows that the size was the reason.
  EXPECT_EQ(decode_png_or_ico(png_claiming(100000, 100000)).error().message,
            "cannot decode the image: the image is too large");
  // Takes the PBM by its index, so it must remain the first case.
  EXPECT_EQ(decode_png_or_ico(cases[0].second).error().message,
            "cannot decode the image: not a PNG or ICO image");
}

TEST(ImageDecoder, DecodesPngAndIcoToStraightRgba) {
  const auto icon = decode_png_or_ico(file_bytes(ZV_TEST_PROJECT_DIR "/desktop-icons/32x32.png"));
  ASSERT_TRUE(icon) << icon.error().message;
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  EXPECT_EQ(icon->rgba.size(), 32u * 32 * 4);

  const auto ico = decode_png_or_ico(file_bytes(ZV_TEST_PROJECT_DIR "/desktop-icons/icon.ico"));
  ASSERT_TRUE(ico) << ico.error().message;
  EXPECT_GT(ico->width, 0u);
  EXPECT_EQ(ico->rgba.size(), std::size_t{ico->width} * ico->height * 4);

  // Rows of an RGB image come out as RGBA, opaque, without the padding of the decoded rows.
  const auto rgb = decode_png_or_ico(rgb_png(5, 3));
  ASSERT_TRUE(rgb) << rgb.error().message;
  // The size is asserted first because the loops read up to the last byte. The last pixel, x = 4
  // and y = 2, starts at (2 * 5 + 4) * 4 = 56 of 60 and holds 160, 100, 7, 255.
  ASSERT_EQ(rgb->rgba.size(), 5u * 3 * 4);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x) {
      const std::uint8_t* p = &rgb->rgba[(y * 5 + x) * 4];
      EXPECT_EQ(p[0], x * 40);
      EXPECT_EQ(p[1], y * 50);
      EXPECT_EQ(p[2], 7);
      EXPECT_EQ(p[3], 0xff);
    }
}

}  // namespace
}  // namespace zv::fw::gtk
