#pragma once
// The system's random source, for the bridge's secrets and unguessable ids. Without it the bridge cannot
// be made safe, so a failure ends the process.
#include <cstdint>
#include <span>

namespace zv::fw {

void fill_random(std::span<std::uint8_t> bytes);

}  // namespace zv::fw
