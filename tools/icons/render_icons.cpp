// Renders the application's icon artwork: a rounded square filled with a reddish-brown gradient that is
// lighter at the top, crossed by a light bar from the lower left to the upper right. Every size is drawn
// from the same shapes, edges anti-aliased by their distance to the pixel centre, so the output is the
// same on every run.
//
//   render_icons <dir>                  writes the set the build ships (PNGs and icon.ico) into <dir>
//   render_icons --png <size> <file>    writes one PNG of any size
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Colour {
  double r, g, b;
};

constexpr Colour kTop{186, 102, 66};     // warm, light reddish brown
constexpr Colour kBottom{104, 42, 27};   // deep reddish brown
constexpr Colour kBar{250, 236, 219};    // light cream
constexpr double kCornerRadius = 0.20;   // of the side
constexpr double kBarHalfWidth = 0.075;  // of the side
constexpr double kBarStart = 0.24;       // the bar runs from (start, 1 - start) to (1 - start, start)

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Signed distance, in pixels, from (x, y) to the edge of the rounded square covering the whole image.
double rounded_square_distance(double x, double y, double side) {
  double half = side / 2, radius = kCornerRadius * side;
  double qx = std::abs(x - half) - (half - radius);
  double qy = std::abs(y - half) - (half - radius);
  double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// Signed distance from (x, y) to the edge of the bar, a segment with round ends.
double bar_distance(double x, double y, double side) {
  double ax = kBarStart * side, ay = (1 - kBarStart) * side;
  double bx = (1 - kBarStart) * side, by = kBarStart * side;
  double dx = bx - ax, dy = by - ay;
  double t = clamp01(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy));
  return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - kBarHalfWidth * side;
}

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Straight (not premultiplied) RGBA, rows from top to bottom. Fully transparent pixels are all zero.
Bytes render(int size) {
  Bytes rgba(static_cast<std::size_t>(size) * size * 4, 0);
  for (int row = 0; row < size; ++row) {
    for (int col = 0; col < size; ++col) {
      double x = col + 0.5, y = row + 0.5;
      double alpha = clamp01(0.5 - rounded_square_distance(x, y, size));
      if (channel(alpha * 255) == 0) continue;
      double bar = clamp01(0.5 - bar_distance(x, y, size));
      Colour c = mix(mix(kTop, kBottom, y / size), kBar, bar);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * size + col) * 4];
      p[0] = channel(c.r);
      p[1] = channel(c.g);
      p[2] = channel(c.b);
      p[3] = channel(alpha * 255);
    }
  }
  return rgba;
}

void put_u16le(Bytes& out, std::uint32_t v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void put_u32le(Bytes& out, std::uint32_t v) {
  put_u16le(out, v & 0xffff);
  put_u16le(out, v >> 16);
}
void put_u32be(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((v >> shift) & 0xff);
}

void put_png_chunk(Bytes& out, const char* type, const Bytes& data) {
  put_u32be(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put_u32be(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// 8-bit RGBA PNG; every row uses the "Sub" filter, which suits the smooth rows of the artwork.
Bytes encode_png(const Bytes& rgba, int size) {
  std::size_t stride = static_cast<std::size_t>(size) * 4;
  Bytes filtered;
  filtered.reserve((stride + 1) * size);
  for (int row = 0; row < size; ++row) {
    const std::uint8_t* line = &rgba[row * stride];
    filtered.push_back(1);
    for (std::size_t i = 0; i < stride; ++i) {
      filtered.push_back(static_cast<std::uint8_t>(line[i] - (i >= 4 ? line[i - 4] : 0)));
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
  Bytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()), 9) !=
      Z_OK) {
    std::cerr << "render_icons: compression failed\n";
    std::exit(1);
  }
  packed.resize(packed_size);

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put_u32be(header, size);
  put_u32be(header, size);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  put_png_chunk(png, "IHDR", header);
  put_png_chunk(png, "IDAT", packed);
  put_png_chunk(png, "IEND", {});
  return png;
}

// A 32-bit icon image: BITMAPINFOHEADER (height doubled for the mask), BGRA rows from the bottom up, then
// the 1-bit AND mask (set where the pixel is fully transparent), rows padded to 32 bits.
Bytes encode_dib(const Bytes& rgba, int size) {
  std::size_t mask_stride = ((size + 31) / 32) * 4;
  Bytes dib;
  put_u32le(dib, 40);
  put_u32le(dib, size);
  put_u32le(dib, size * 2);
  put_u16le(dib, 1);
  put_u16le(dib, 32);
  put_u32le(dib, 0);  // BI_RGB
  put_u32le(dib, static_cast<std::uint32_t>(size * size * 4 + mask_stride * size));
  for (int i = 0; i < 4; ++i) put_u32le(dib, 0);  // resolution, palette
  for (int row = size - 1; row >= 0; --row) {
    for (int col = 0; col < size; ++col) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * size + col) * 4];
      dib.insert(dib.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int row = size - 1; row >= 0; --row) {
    Bytes line(mask_stride, 0);
    for (int col = 0; col < size; ++col) {
      if (rgba[(static_cast<std::size_t>(row) * size + col) * 4 + 3] == 0) line[col / 8] |= 0x80 >> (col % 8);
    }
    dib.insert(dib.end(), line.begin(), line.end());
  }
  return dib;
}

// Seven images: 16 to 128 pixels as bitmaps, 256 pixels as PNG.
Bytes encode_ico() {
  const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
  std::vector<Bytes> images;
  for (int size : sizes)
    images.push_back(size == 256 ? encode_png(render(size), size) : encode_dib(render(size), size));

  Bytes ico;
  put_u16le(ico, 0);
  put_u16le(ico, 1);  // icon
  put_u16le(ico, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    ico.push_back(sizes[i] >= 256 ? 0 : sizes[i]);
    ico.push_back(sizes[i] >= 256 ? 0 : sizes[i]);
    ico.push_back(0);  // no palette
    ico.push_back(0);
    put_u16le(ico, 1);   // planes
    put_u16le(ico, 32);  // bits per pixel
    put_u32le(ico, static_cast<std::uint32_t>(images[i].size()));
    put_u32le(ico, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
  return ico;
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "render_icons: cannot write " << path << "\n";
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--png") {
    int size = std::atoi(std::string(args[1]).c_str());
    if (size < 1 || size > 4096) {
      std::cerr << "render_icons: size must be between 1 and 4096\n";
      return 2;
    }
    write_file(std::string(args[2]), encode_png(render(size), size));
    return 0;
  }
  if (args.size() == 1) {
    std::filesystem::path dir(args[0]);
    write_file(dir / "32x32.png", encode_png(render(32), 32));
    write_file(dir / "128x128.png", encode_png(render(128), 128));
    write_file(dir / "128x128@2x.png", encode_png(render(256), 256));
    write_file(dir / "icon.png", encode_png(render(512), 512));
    write_file(dir / "icon.ico", encode_ico());
    return 0;
  }
  std::cerr << "usage: render_icons <dir> | render_icons --png <size> <file>\n";
  return 2;
}
