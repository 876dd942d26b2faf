#pragma once
// The per-run invoke key: a random text made at start-up that every message on the page channel must
// carry. It lives in the framework's page script's closure and in the native side, never in a page global.
#include <string>
#include <string_view>

namespace zv::fw {

// 32 lower-case hexadecimal digits from the system's random source.
std::string make_invoke_key();

// Compares in time independent of where the texts differ.
bool invoke_key_matches(std::string_view expected, std::string_view given) noexcept;

}  // namespace zv::fw
