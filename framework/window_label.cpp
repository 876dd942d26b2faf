#include "framework/window_label.h"

#include <algorithm>
#include <string>

namespace zv::fw {

std::expected<void, Error> check_window_label(std::string_view label) {
  auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  };
  if (label.empty() || !std::ranges::all_of(label, allowed)) {
    return std::unexpected(Error("window labels may hold only letters, digits, '-', '/', ':' and '_': `" +
                                 std::string(label) + "`"));
  }
  return {};
}

}  // namespace zv::fw
