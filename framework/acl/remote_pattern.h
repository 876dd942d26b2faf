#pragma once
// The URL pattern a remote origin of the access table stands for.
#include <expected>
#include <string>
#include <string_view>

#include "framework/url/url_pattern.h"

namespace zv::fw::acl {

// Compiles `source` as a URL pattern constructor string. An origin names hosts, not pages: a query or
// fragment that the text leaves out or leaves empty accepts anything, and so does a path that is left
// out, empty or "/" ("https://*.example.com" admits every page of those hosts). Fails with the parser's
// or compiler's reason.
std::expected<url::UrlPattern, std::string> compile_remote_pattern(std::string_view source);

}  // namespace zv::fw::acl
