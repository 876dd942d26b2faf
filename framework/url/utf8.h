#pragma once
// UTF-8 helpers of the URL parser. Invalid sequences count as U+FFFD, as the WHATWG Encoding Standard's
// UTF-8 decoder treats them (each maximal invalid subpart is one U+FFFD).
#include <cstddef>
#include <string>
#include <string_view>

namespace zv::url::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it. An invalid sequence yields U+FFFD and moves
// past its maximal subpart.
char32_t decode(std::string_view text, std::size_t& pos);

bool is_valid(std::string_view text);

// `text` with every invalid sequence replaced by the UTF-8 form of U+FFFD.
std::string to_valid(std::string_view text);

void append(std::string& out, char32_t code_point);

}  // namespace zv::url::utf8
