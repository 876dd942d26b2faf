// The committed icon files and the default window icon compiled from them. The icon file is decoded here
// on its own, independently of the build step that takes the window icon out of it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "manifest/window_icon.h"
#include "tests/manifest/project_files.h"

namespace zv::manifest {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t le16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (b.at(at) << 24) | (b.at(at + 1) << 16) | (b.at(at + 2) << 8) | b.at(at + 3);
}

struct PngSize {
  std::uint32_t width = 0, height = 0;
};

// Width and height from the header chunk of an 8-bit RGBA PNG; zero when the bytes are no such PNG.
PngSize png_size(const Bytes& png) {
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 33 || !std::equal(signature.begin(), signature.end(), png.begin())) return {};
  if (be32(png, 8) != 13 || std::string(png.begin() + 12, png.begin() + 16) != "IHDR") return {};
  if (png[24] != 8 || png[25] != 6) return {};
  return {be32(png, 16), be32(png, 20)};
}

struct IcoImage {
  std::uint32_t side = 0;  // from the directory, 0 meaning 256
  Bytes data;
};

std::vector<IcoImage> ico_images(const Bytes& ico) {
  std::vector<IcoImage> images;
  if (ico.size() < 6 || le16(ico, 0) != 0 || le16(ico, 2) != 1) return images;
  for (std::uint32_t i = 0; i < le16(ico, 4); ++i) {
    std::size_t entry = 6 + 16 * i;
    std::uint32_t side = ico.at(entry) == 0 ? 256 : ico.at(entry);
    EXPECT_EQ(ico.at(entry + 1), ico.at(entry)) << "square image " << i;
    EXPECT_EQ(le16(ico, entry + 4), 1u) << "planes of image " << i;
    EXPECT_EQ(le16(ico, entry + 6), 32u) << "bits of image " << i;
    std::size_t length = le32(ico, entry + 8), offset = le32(ico, entry + 12);
    if (offset + length > ico.size()) {
      ADD_FAILURE() << "image " << i << " lies outside the file";
      return {};
    }
    images.push_back({side, Bytes(ico.begin() + offset, ico.begin() + offset + length)});
  }
  return images;
}

// A 32-bit bitmap image of an icon file as straight RGBA rows from the top; checks the AND mask against
// the alpha channel on the way.
Bytes decode_dib(const Bytes& dib, std::uint32_t side) {
  EXPECT_EQ(le32(dib, 0), 40u);
  EXPECT_EQ(le32(dib, 4), side);
  EXPECT_EQ(le32(dib, 8), 2 * side) << "height counts the mask";
  EXPECT_EQ(le16(dib, 14), 32u);
  EXPECT_EQ(le32(dib, 16), 0u) << "uncompressed";
  std::size_t mask_stride = (side + 31) / 32 * 4;
  EXPECT_EQ(dib.size(), 40 + side * side * 4 + mask_stride * side);
  Bytes rgba(side * side * 4);
  for (std::uint32_t row = 0; row < side; ++row) {
    for (std::uint32_t col = 0; col < side; ++col) {
      std::size_t from = 40 + ((side - 1 - row) * side + col) * 4;
      std::uint8_t* to = &rgba[(row * side + col) * 4];
      to[0] = dib.at(from + 2);
      to[1] = dib.at(from + 1);
      to[2] = dib.at(from);
      to[3] = dib.at(from + 3);
      std::size_t mask_byte = 40 + side * side * 4 + (side - 1 - row) * mask_stride + col / 8;
      bool masked = dib.at(mask_byte) & (0x80 >> (col % 8));
      EXPECT_EQ(masked, to[3] == 0) << "mask at " << col << "," << row << " of " << side;
    }
  }
  return rgba;
}

Bytes ico_16_pixels() {
  for (const IcoImage& image : ico_images(test::read_project_file("desktop-icons/icon.ico"))) {
    if (image.side == 16) return decode_dib(image.data, 16);
  }
  return {};
}

TEST(Icons, IcoHoldsSevenImagesSmallAsBitmapsLargestAsPng) {
  auto images = ico_images(test::read_project_file("desktop-icons/icon.ico"));
  ASSERT_EQ(images.size(), 7u);
  const std::uint32_t sides[] = {16, 24, 32, 48, 64, 128, 256};
  for (std::size_t i = 0; i < images.size(); ++i) {
    ASSERT_EQ(images[i].side, sides[i]);
    if (sides[i] == 256) {
      PngSize size = png_size(images[i].data);
      EXPECT_EQ(size.width, 256u);
      EXPECT_EQ(size.height, 256u);
    } else {
      EXPECT_EQ(decode_dib(images[i].data, sides[i]).size(), sides[i] * sides[i] * 4);
    }
  }
}

TEST(Icons, PngFilesHaveTheirSizes) {
  struct Case {
    const char* file;
    std::uint32_t side;
  };
  for (const Case& c : {Case{"desktop-icons/32x32.png", 32}, Case{"desktop-icons/128x128.png", 128},
                        Case{"desktop-icons/128x128@2x.png", 256}, Case{"desktop-icons/icon.png", 512}}) {
    PngSize size = png_size(test::read_project_file(c.file));
    EXPECT_EQ(size.width, c.side) << c.file;
    EXPECT_EQ(size.height, c.side) << c.file;
  }
}

TEST(Icons, WindowIconIsTheIcosSixteenPixelImage) {
  auto icon = window_icon_rgba();
  ASSERT_EQ(icon.size(), 1024u);
  Bytes from_file = ico_16_pixels();
  ASSERT_EQ(from_file.size(), 1024u);
  EXPECT_TRUE(std::equal(icon.begin(), icon.end(), from_file.begin()));

  fw::Icon record = default_window_icon();
  EXPECT_EQ(record.width, 16u);
  EXPECT_EQ(record.height, 16u);
  EXPECT_EQ(record.rgba, from_file);
}

std::uint8_t alpha(std::span<const std::uint8_t, kWindowIconBytes> icon, int col, int row) {
  return icon[(row * 16 + col) * 4 + 3];
}

TEST(Icons, WindowIconHasRoundedCornersAndOpaqueEdges) {
  auto icon = window_icon_rgba();
  for (auto [col, row] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) {
    EXPECT_EQ(alpha(icon, col, row), 0) << "corner " << col << "," << row;
    int inward_col = col == 0 ? 1 : 14, inward_row = row == 0 ? 1 : 14;
    for (auto [c, r] : {std::pair{inward_col, row}, {col, inward_row}}) {
      EXPECT_NEAR(alpha(icon, c, r), 128, 24) << "edge neighbour " << c << "," << r;
    }
    EXPECT_EQ(alpha(icon, inward_col, inward_row), 255) << "diagonal neighbour of " << col << "," << row;
  }
  for (int i = 4; i < 12; ++i) {
    EXPECT_EQ(alpha(icon, i, 0), 255) << "top edge " << i;
    EXPECT_EQ(alpha(icon, 0, i), 255) << "left edge " << i;
  }
}

int brightness(std::span<const std::uint8_t, kWindowIconBytes> icon, int col, int row) {
  const std::uint8_t* p = &icon[(row * 16 + col) * 4];
  return p[0] + p[1] + p[2];
}

TEST(Icons, WindowIconShowsTheGradientAndTheBar) {
  auto icon = window_icon_rgba();
  // Away from the bar, reddish brown (red strongest), lighter at the top than at the bottom.
  for (auto [col, row] : {std::pair{2, 2}, {13, 13}, {8, 1}}) {
    const std::uint8_t* p = &icon[(row * 16 + col) * 4];
    EXPECT_GT(p[0], p[1]) << col << "," << row;
    EXPECT_GT(p[1], p[2]) << col << "," << row;
  }
  EXPECT_GT(brightness(icon, 8, 1), brightness(icon, 8, 14) + 60);
  // The bar: light on the rising diagonal, against the darker square on the other diagonal.
  for (auto [col, row] : {std::pair{5, 10}, {8, 7}, {10, 5}}) {
    EXPECT_GT(brightness(icon, col, row), 600) << "bar at " << col << "," << row;
  }
  EXPECT_LT(brightness(icon, 3, 3), 450);
  EXPECT_LT(brightness(icon, 12, 12), 450);
}

}  // namespace
}  // namespace zv::manifest
