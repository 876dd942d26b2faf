#pragma once
// The encoding callbacks of URL pattern components: each validates a piece of fixed text of its
// component and returns it as the URL parser would write it, so that a pattern's text compares with the
// components of parsed URLs.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zv::url::pattern {

using Canonical = std::expected<std::string, std::string>;

Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
// For hostname patterns of the form "[...]": only hex digits, '[', ']' and ':', lower-cased.
Canonical canonicalize_ipv6_hostname(std::string_view value);
// With `protocol`, that scheme's default port canonicalizes to the empty string.
Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol = {});
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

}  // namespace zv::url::pattern
