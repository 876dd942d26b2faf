#pragma once
// Percent-encoding inside the URL parser, on text that is already valid UTF-8.
#include <string>
#include <string_view>

#include "framework/url/url.h"

namespace zv::url {

// Appends `text`, valid UTF-8, to `out` with every byte of `set` written as %XX.
void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set,
                            bool space_as_plus = false);

}  // namespace zv::url
