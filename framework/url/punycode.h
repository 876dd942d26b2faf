#pragma once
// Punycode (RFC 3492), the encoding of a label's code points in an "xn--" label.
#include <optional>
#include <string>
#include <string_view>

namespace zv::url {

// The encoding without the "xn--" prefix; nullopt on overflow.
std::optional<std::string> punycode_encode(std::u32string_view label);

// Decodes the text after "xn--"; nullopt when it is not valid Punycode.
std::optional<std::u32string> punycode_decode(std::string_view encoded);

}  // namespace zv::url
