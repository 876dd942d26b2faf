#pragma once
// IPv4 addresses in URL hosts: every number form the standard accepts (decimal, octal, hexadecimal, and
// fewer than four parts).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::url {

// Whether the host parser must treat `domain` (ASCII) as an IPv4 address.
bool ends_in_a_number(std::string_view domain);

std::optional<std::uint32_t> parse_ipv4(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);

}  // namespace zv::url
