#pragma once
// Texts that the shell writes into a page script, as quoted string literals.
#include <string>
#include <string_view>

namespace zv::shell {

// A double-quoted script string literal that yields exactly `value` (UTF-8). Backslash, double quote,
// line feed, carriage return, tab and NUL get their short escapes; controls, format characters,
// separators other than the plain space, private-use, surrogate and unassigned code points and
// grapheme-extending marks are written as \u{hex}; everything else, the apostrophe included, as it is.
// Bytes that are not well-formed UTF-8 yield U+FFFD, one for each maximal ill-formed subpart.
std::string quote_script_string(std::string_view value);

}  // namespace zv::shell
