#pragma once
// Writing a text as a JSON string: the one escaper behind every JSON text the library writes itself.
#include <string>
#include <string_view>

#include "shared-signin/src/secure_wipe.h"

namespace zv::signin {

// Appends `text` as a JSON string: only '"', '\\' and the control characters U+0000 to U+001F are
// escaped, by the JSON rules; everything else, '/' and DEL and every character outside ASCII, is written
// as it is, in UTF-8. At most six bytes per input byte and the two quotation marks; the caller reserves
// what a secret needs. False when the text is not well-formed UTF-8, with the string left unfinished.
bool append_json_string(std::string& out, std::string_view text);
bool append_json_string(WipedString& out, std::string_view text);

}  // namespace zv::signin
