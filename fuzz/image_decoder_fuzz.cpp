// The image decoder of the framework's image module (the GTK backend's), on any bytes a page may send
// as an icon. A decoded image holds exactly width * height RGBA pixels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/gtk/gtk_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::unique_ptr<zv::fw::Backend> backend = zv::fw::gtk::make_backend();
  const std::vector<std::uint8_t> bytes(data, data + size);
  const auto icon = backend->decode_image(bytes);
  if (icon && icon->rgba.size() != std::size_t(icon->width) * icon->height * 4) __builtin_trap();
  return 0;
}
