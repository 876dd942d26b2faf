#include "framework/url/url_pattern.h"

#include <algorithm>
#include <charconv>

#include "framework/url/url_pattern_canonicalize.h"
#include "framework/url/url_pattern_component.h"
#include "framework/url/url_pattern_init.h"

namespace zv::url {
namespace pattern {

struct CompiledPattern {
  Component protocol;
  Component username;
  Component password;
  Component hostname;
  Component port;
  Component pathname;
  Component search;
  Component hash;
};

}  // namespace pattern

namespace {

using pattern::CompiledPattern;
using pattern::Component;

// "[...]", "{[...", "\[...": a hostname pattern for an IPv6 address, whose ':' must not be taken as the
// start of a group name and which the host parser would not accept in pieces.
bool hostname_pattern_is_ipv6_address(std::string_view input) {
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

// The component texts that a URL is matched by, in the order of UrlPatternResult.
struct ComponentTexts {
  std::string_view protocol, username, password, hostname, port, pathname, search, hash;
};

UrlPatternComponentResult component_result(const Component& component, std::string_view input,
                                           std::vector<std::optional<std::string>> values) {
  UrlPatternComponentResult result;
  result.input = std::string(input);
  const auto& names = component.group_names();
  for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) {
    result.groups.emplace_back(names[k], std::move(values[k]));
  }
  return result;
}

std::optional<UrlPatternResult> exec_texts(const CompiledPattern& compiled, const ComponentTexts& texts) {
  auto protocol = compiled.protocol.exec(texts.protocol);
  auto username = compiled.username.exec(texts.username);
  auto password = compiled.password.exec(texts.password);
  auto hostname = compiled.hostname.exec(texts.hostname);
  auto port = compiled.port.exec(texts.port);
  auto pathname = compiled.pathname.exec(texts.pathname);
  auto search = compiled.search.exec(texts.search);
  auto hash = compiled.hash.exec(texts.hash);
  if (!protocol || !username || !password || !hostname || !port || !pathname || !search || !hash) {
    return std::nullopt;
  }
  UrlPatternResult result;
  result.protocol = component_result(compiled.protocol, texts.protocol, std::move(*protocol));
  result.username = component_result(compiled.username, texts.username, std::move(*username));
  result.password = component_result(compiled.password, texts.password, std::move(*password));
  result.hostname = component_result(compiled.hostname, texts.hostname, std::move(*hostname));
  result.port = component_result(compiled.port, texts.port, std::move(*port));
  result.pathname = component_result(compiled.pathname, texts.pathname, std::move(*pathname));
  result.search = component_result(compiled.search, texts.search, std::move(*search));
  result.hash = component_result(compiled.hash, texts.hash, std::move(*hash));
  return result;
}

ComponentTexts texts_of_init(const UrlPatternInit& processed) {
  auto text = [](const std::optional<std::string>& value) {
    return value ? std::string_view(*value) : std::string_view();
  };
  return {text(processed.protocol), text(processed.username), text(processed.password),
          text(processed.hostname), text(processed.port),     text(processed.pathname),
          text(processed.search),   text(processed.hash)};
}

// The URL path serializer, written into `buffer` when it fits, else into `fallback`.
template <std::size_t N>
std::string_view serialize_path(const Url& url, std::array<char, N>& buffer, std::string& fallback) {
  if (url.opaque_path) return *url.opaque_path;
  std::size_t length = 0;
  for (const std::string& segment : url.path) length += 1 + segment.size();
  char* out = buffer.data();
  if (length > buffer.size()) {
    fallback.resize(length);
    out = fallback.data();
  }
  char* cursor = out;
  for (const std::string& segment : url.path) {
    *cursor++ = '/';
    cursor = std::copy(segment.begin(), segment.end(), cursor);
  }
  return {out, length};
}

// The URL text resolved against `base` when given; nullopt when either does not parse.
std::optional<Url> parse_with_base(std::string_view input, std::optional<std::string_view> base) {
  std::optional<Url> base_url;
  if (base) {
    base_url = parse(*base);
    if (!base_url) return std::nullopt;
  }
  return parse(input, base_url ? &*base_url : nullptr);
}

std::string_view port_text(const Url& url, std::array<char, 8>& buffer) {
  if (!url.port) return {};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *url.port);
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

}  // namespace

std::expected<UrlPattern, std::string> UrlPattern::from_constructor_string(
    std::string_view input, std::optional<std::string_view> base, UrlPatternOptions options) {
  auto init = parse_constructor_string(input, base);
  if (!init) return std::unexpected(std::move(init.error()));
  return compile(*init, options);
}

std::expected<UrlPattern, std::string> UrlPattern::compile(const UrlPatternInit& init,
                                                           UrlPatternOptions options) {
  auto processed = pattern::process_init(init, pattern::InitType::Pattern);
  if (!processed) return std::unexpected(std::move(processed.error()));
  UrlPatternInit& p = *processed;
  for (auto* field :
       {&p.protocol, &p.username, &p.password, &p.hostname, &p.port, &p.pathname, &p.search, &p.hash}) {
    if (!*field) *field = "*";
  }
  // The default port of a special protocol is written as no port at all, as URLs write it.
  if (auto port = default_port(*p.protocol); port && *p.port == std::to_string(*port)) p.port = std::string();

  auto compiled = std::make_shared<CompiledPattern>();
  std::string error;
  auto build = [&](Component& target, const std::string& input, const pattern::EncodingCallback& encode,
                   const pattern::Options& component_options) {
    if (!error.empty()) return;
    auto component = Component::compile(input, encode, component_options);
    if (component) target = std::move(*component);
    else error = std::move(component.error());
  };

  build(compiled->protocol, *p.protocol, pattern::canonicalize_protocol, pattern::kDefaultOptions);
  build(compiled->username, *p.username, pattern::canonicalize_username, pattern::kDefaultOptions);
  build(compiled->password, *p.password, pattern::canonicalize_password, pattern::kDefaultOptions);
  if (hostname_pattern_is_ipv6_address(*p.hostname)) {
    build(compiled->hostname, *p.hostname, pattern::canonicalize_ipv6_hostname, pattern::kHostnameOptions);
  } else {
    build(compiled->hostname, *p.hostname, pattern::canonicalize_hostname, pattern::kHostnameOptions);
  }
  auto canonicalize_port = [](std::string_view value) { return pattern::canonicalize_port(value); };
  build(compiled->port, *p.port, canonicalize_port, pattern::kDefaultOptions);
  if (!error.empty()) return std::unexpected(std::move(error));
  // A port that canonicalizes to the default one ("80 " for http) is no port as well.
  if (auto port = default_port(*p.protocol);
      port && compiled->port.pattern_string() == std::to_string(*port)) {
    build(compiled->port, "", canonicalize_port, pattern::kDefaultOptions);
  }

  pattern::Options compile_options = pattern::kDefaultOptions;
  compile_options.ignore_case = options.ignore_case;
  if (pattern::protocol_component_matches_special_scheme(compiled->protocol)) {
    pattern::Options path_options = pattern::kPathnameOptions;
    path_options.ignore_case = options.ignore_case;
    build(compiled->pathname, *p.pathname, pattern::canonicalize_pathname, path_options);
  } else {
    build(compiled->pathname, *p.pathname, pattern::canonicalize_opaque_pathname, compile_options);
  }
  build(compiled->search, *p.search, pattern::canonicalize_search, compile_options);
  build(compiled->hash, *p.hash, pattern::canonicalize_hash, compile_options);
  if (!error.empty()) return std::unexpected(std::move(error));
  return UrlPattern(std::move(compiled));
}

bool UrlPattern::test(const Url& url) const noexcept {
  const CompiledPattern& c = *compiled_;
  // The components that decide most calls come first.
  if (!c.protocol.test(url.scheme)) return false;
  if (!c.hostname.matches_everything() && !c.hostname.test(url.host ? std::string_view(*url.host) : "")) {
    return false;
  }
  if (!c.port.matches_everything()) {
    std::array<char, 8> buffer;
    if (!c.port.test(port_text(url, buffer))) return false;
  }
  if (!c.username.test(url.username) || !c.password.test(url.password)) return false;
  if (!c.pathname.matches_everything()) {
    std::array<char, 2048> buffer;
    std::string fallback;
    try {
      if (!c.pathname.test(serialize_path(url, buffer, fallback))) return false;
    } catch (...) {  // a path too long for the buffer and for memory
      return false;
    }
  }
  if (!c.search.test(url.query ? std::string_view(*url.query) : "")) return false;
  return c.hash.test(url.fragment ? std::string_view(*url.fragment) : "");
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base) const {
  auto url = parse_with_base(input, base);
  return url && test(*url);
}

bool UrlPattern::test(const UrlPatternInit& input) const { return exec(input).has_value(); }

std::optional<UrlPatternResult> UrlPattern::exec(const Url& url) const {
  const std::string port = url.port_text();
  const std::string pathname = url.pathname();
  ComponentTexts texts{url.scheme,
                       url.username,
                       url.password,
                       url.host ? std::string_view(*url.host) : "",
                       port,
                       pathname,
                       url.query ? std::string_view(*url.query) : "",
                       url.fragment ? std::string_view(*url.fragment) : ""};
  return exec_texts(*compiled_, texts);
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view input,
                                                 std::optional<std::string_view> base) const {
  auto url = parse_with_base(input, base);
  if (!url) return std::nullopt;
  return exec(*url);
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  auto processed = pattern::process_init(input, pattern::InitType::Url);
  if (!processed) return std::nullopt;
  return exec_texts(*compiled_, texts_of_init(*processed));
}

const std::string& UrlPattern::protocol() const { return compiled_->protocol.pattern_string(); }
const std::string& UrlPattern::username() const { return compiled_->username.pattern_string(); }
const std::string& UrlPattern::password() const { return compiled_->password.pattern_string(); }
const std::string& UrlPattern::hostname() const { return compiled_->hostname.pattern_string(); }
const std::string& UrlPattern::port() const { return compiled_->port.pattern_string(); }
const std::string& UrlPattern::pathname() const { return compiled_->pathname.pattern_string(); }
const std::string& UrlPattern::search() const { return compiled_->search.pattern_string(); }
const std::string& UrlPattern::hash() const { return compiled_->hash.pattern_string(); }

bool UrlPattern::has_regexp_groups() const {
  const CompiledPattern& c = *compiled_;
  return c.protocol.has_regexp_groups() || c.username.has_regexp_groups() || c.password.has_regexp_groups() ||
         c.hostname.has_regexp_groups() || c.port.has_regexp_groups() || c.pathname.has_regexp_groups() ||
         c.search.has_regexp_groups() || c.hash.has_regexp_groups();
}

}  // namespace zv::url
