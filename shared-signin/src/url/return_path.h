#pragma once
// The return path of the sign-in hand-off: the path, query and fragment of an address, always beginning
// with exactly one '/' and never with a second slash or backslash, so that it can only name a place on
// the app host.
#include <string>
#include <string_view>

namespace zv::signin {

// Never empty. ASCII tab, line feed and carriage return are dropped wherever they stand, as a URL parser
// drops them; nothing else is decoded or re-encoded.
std::string normalize_return_path(std::string_view address);

}  // namespace zv::signin
