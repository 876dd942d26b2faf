#pragma once
// The Unicode facts the sign-in texts need: strict UTF-8 decoding, and trimming of characters with the
// White_Space property from both ends.
#include <cstddef>
#include <optional>
#include <string_view>

namespace zv::signin {

bool valid_utf8(std::string_view bytes) noexcept;

// Decodes the well-formed UTF-8 sequence at text[at] and moves `at` past it; nothing (and `at` unmoved)
// for a malformed, truncated, overlong or surrogate form.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at) noexcept;

// The code point has the Unicode White_Space property.
bool is_white_space(char32_t code_point) noexcept;

// The text without leading and trailing White_Space characters (tab to carriage return, space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). Bytes that are not
// well-formed UTF-8 count as non-space.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace zv::signin
