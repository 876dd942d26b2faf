#pragma once
// Window labels: non-empty, made of ASCII letters, digits and "-", "/", ":", "_".
#include <expected>
#include <string_view>

#include "framework/error.h"

namespace zv::fw {

std::expected<void, Error> check_window_label(std::string_view label);

}  // namespace zv::fw
