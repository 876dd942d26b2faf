#pragma once
// Standard base64 (RFC 4648, with padding) for byte payloads on the page channel.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::fw {

// Nothing for text that is not canonical padded base64.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);
std::string encode_base64(const std::vector<std::uint8_t>& bytes);

}  // namespace zv::fw
