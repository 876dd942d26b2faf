#include "framework/url/url_pattern_canonicalize.h"

#include <algorithm>

#include "framework/url/url.h"

namespace zv::url::pattern {
namespace {

constexpr std::string_view kInvalidComponentError = "invalid URL pattern: bad ";

std::unexpected<std::string> invalid(std::string_view component, std::string_view value) {
  return std::unexpected(std::string(kInvalidComponentError) + std::string(component) + " \"" +
                         std::string(value) + "\"");
}

// The record the component parsers run on: a special URL, so that hosts, paths and queries are
// canonicalized the way they are in the http(s) URLs that patterns are mostly matched against.
Url dummy_url() {
  static const Url dummy = [] {
    auto parsed = parse("https://dummy.invalid/");
    return parsed ? *parsed : Url{};
  }();
  return dummy;
}

bool is_ascii_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

Canonical canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // Not the scheme state override: that refuses changes the protocol setter may not make, which do not
  // apply to a pattern.
  auto parsed = basic_parse(std::string(value) + "://dummy.test");
  if (!parsed) return invalid("protocol", value);
  return std::move(parsed->scheme);
}

Canonical canonicalize_username(std::string_view value) { return percent_encode(value, EncodeSet::Userinfo); }

Canonical canonicalize_password(std::string_view value) { return percent_encode(value, EncodeSet::Userinfo); }

Canonical canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  if (!basic_parse(value, url, State::Hostname)) return invalid("hostname", value);
  return url.host.value_or(std::string());
}

Canonical canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (char c : value) {
    if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':') return invalid("IPv6 hostname", value);
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return result;
}

Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  Url url;
  if (protocol) url.scheme = *protocol;
  if (!basic_parse(value, url, State::Port)) return invalid("port", value);
  return url.port ? std::to_string(*url.port) : std::string();
}

Canonical canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // The path parser would put a '/' before a piece that lacks one; "/-" stands in for it and is cut
  // off again (the '-' keeps a leading "." from being read as a "/." segment).
  const bool leading_slash = value.front() == '/';
  std::string modified = leading_slash ? std::string() : std::string("/-");
  modified += value;
  Url url = dummy_url();
  url.path.clear();
  if (!basic_parse(modified, url, State::PathStart)) return invalid("pathname", value);
  std::string result = url.pathname();
  if (!leading_slash) result.erase(0, std::min<std::size_t>(2, result.size()));
  return result;
}

Canonical canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url;
  url.opaque_path = std::string();
  if (!basic_parse(value, url, State::OpaquePath)) return invalid("pathname", value);
  return url.pathname();
}

Canonical canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.query = std::string();
  if (!basic_parse(value, url, State::Query)) return invalid("search", value);
  return url.query.value_or(std::string());
}

Canonical canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.fragment = std::string();
  if (!basic_parse(value, url, State::Fragment)) return invalid("hash", value);
  return url.fragment.value_or(std::string());
}

}  // namespace zv::url::pattern
