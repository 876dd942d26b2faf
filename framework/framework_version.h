#pragma once
#include <string_view>

namespace zv::fw {

// The version of this framework, as its app module reports it.
inline constexpr std::string_view framework_version = "1.0.0";

}  // namespace zv::fw
