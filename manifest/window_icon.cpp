#include "manifest/window_icon.h"

namespace zv::manifest {

fw::Icon default_window_icon() {
  auto pixels = window_icon_rgba();
  return fw::Icon{kWindowIconSide, kWindowIconSide, {pixels.begin(), pixels.end()}};
}

}  // namespace zv::manifest
