#pragma once
// The media type under which an embedded page is served, chosen by the extension of its path.
#include <string_view>

namespace zv::fw {

// "application/octet-stream" for an extension it does not know. Extensions compare without case.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace zv::fw
