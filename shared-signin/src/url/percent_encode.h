#pragma once
// Percent-encoding of a query value, byte by byte over UTF-8: only the unreserved characters of RFC 3986
// (letters, digits, '-', '.', '_', '~') stay; every other byte becomes '%' and two upper-case hex digits.
#include <string>
#include <string_view>

namespace zv::signin {

std::string percent_encode(std::string_view text);

}  // namespace zv::signin
