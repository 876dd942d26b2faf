#pragma once
// Whether a text is exactly one JSON value by the grammar the JSON parser accepts (replies, the stored
// record), checked without copying any of it. The parser puts the raw text it read since the last string or
// number into the message of a parse error, a std::string that is freed unwiped; a text that passes this
// check never makes it write one (a number beyond the range of a double still fails there, with only that
// number in the message).
#include <string_view>

namespace zv::signin {

// White space (space, tab, line feed, carriage return) around one value; strings of well-formed UTF-8
// without raw control characters, with the escapes of the JSON grammar, a \u escape of a high surrogate
// only before one of a low surrogate and none of a lone low surrogate.
bool is_single_json_value(std::string_view text);

}  // namespace zv::signin
