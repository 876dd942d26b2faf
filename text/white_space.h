#pragma once
// The characters with the Unicode White_Space property: tab to carriage return, space, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
#include <string_view>

namespace zv::text {

bool is_white_space(char32_t code_point) noexcept;

// The UTF-8 text without leading and trailing White_Space characters. Bytes that are not well-formed
// UTF-8 count as characters that are not white space.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace zv::text
