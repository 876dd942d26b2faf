#pragma once
// Values written into an embedded text (a page script, an HTML template) at run time. The text names each
// value by a mark "@NAME@": capital letters, digits and underscores between two at signs. The caller
// gives every value already in the form the text needs (a script literal, HTML-escaped text).
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace zv::fw {

using TextMark = std::pair<std::string_view, std::string_view>;  // the name without its at signs, the value

// `text` with every mark of a given name replaced by its value, in one pass: a value is never searched
// for marks itself. A mark whose name is not given, and any other at sign, stays as it is.
std::string fill_marks(std::string_view text, std::initializer_list<TextMark> values);

}  // namespace zv::fw
