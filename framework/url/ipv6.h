#pragma once
// IPv6 addresses in URL hosts: "::" compression and a dotted IPv4 tail.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Parses the text between the brackets.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

// The standard's form without brackets: lower-case hex, the first longest run of two or more zero pieces
// compressed to "::".
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace zv::url
