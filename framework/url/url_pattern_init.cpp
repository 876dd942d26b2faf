/*
 * Turns a dictionary of URL components, with an optional base URL, into the processed dictionary
 * used for a pattern or for a URL to match. process_init() first fills in what the base supplies,
 * then overwrites it with the components given, each passed through its own helper and store().
 * For a pattern the helpers at most strip a delimiter; otherwise they also canonicalize. The
 * protocol has to be processed before the port and pathname, which read it from the result. The
 * first failure ends the work and its message is returned.
 */
#include "framework/url/url_pattern_init.h"

#include "framework/url/url_pattern_canonicalize.h"
#include "framework/url/url_pattern_parts.h"

namespace zv::url::pattern {
namespace {

constexpr std::string_view kBadBaseUrlError = "invalid URL pattern: the base URL does not parse";

// A base URL's component becomes a pattern that matches exactly that text.
std::string process_base_url_string(std::string_view input, InitType type) {
  if (type != InitType::Pattern) return std::string(input);
  // A base path "/a+b" becomes "/a\+b", so its "+" is not taken for a modifier.
  return escape_pattern_string(input);
}

// Empty text is relative. The two-character forms count only for patterns; in a URL, "{/" is
// ordinary text.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::Url) return false;
  if (input.size() < 2) return false;
  // "\/" and "{/" start with a '/' once the pattern is parsed.
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

Canonical process_protocol(std::string_view value, InitType type) {
  // Accepts "https:" as well as "https". At most one ":" is removed.
  if (value.ends_with(':')) value.remove_suffix(1);
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_protocol(value);
}

Canonical process_username(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_username(value);
}

Canonical process_password(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_password(value);
}

Canonical process_hostname(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_hostname(value);
}

Canonical process_port(std::string_view value, std::string_view protocol, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_port(value, protocol);
}

// `protocol` is the processed one, which may have come from the base URL. A pattern's text is
// returned before the protocol is looked at.
Canonical process_pathname(std::string_view value, std::string_view protocol, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  // No protocol at all is taken as the common case, a special one.
  if (protocol.empty() || is_special_scheme(protocol)) return canonicalize_pathname(value);
  return canonicalize_opaque_pathname(value);
}

Canonical process_search(std::string_view value, InitType type) {
  if (value.starts_with('?')) value.remove_prefix(1);
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_search(value);
}

Canonical process_hash(std::string_view value, InitType type) {
  if (value.starts_with('#')) value.remove_prefix(1);
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_hash(value);
}

// Stores a processed component, or reports why it failed.
bool store(std::optional<std::string>& field, Canonical value, std::string& error) {
  if (!value) {
    error = std::move(value.error());
    return false;
  }
  field = std::move(*value);
  return true;
}

}  // namespace

std::expected<UrlPatternInit, std::string> process_init(const UrlPatternInit& init, InitType type) {
  UrlPatternInit result;
  // For a URL an absent component means empty text. For a pattern it stays unset, which is
  // distinct from "".
  if (type == InitType::Url) {
    for (auto* field : {&result.protocol, &result.username, &result.password, &result.hostname, &result.port,
                        &result.pathname, &result.search, &result.hash}) {
      *field = std::string();
    }
  }

  std::optional<Url> base;
  if (init.base_url) {
    base = parse(*init.base_url);
    if (!base) return std::unexpected(std::string(kBadBaseUrlError));

    // A component is taken from the base only when the dictionary gives no component at least as
    // specific (protocol, hostname, port, pathname, search, hash; and protocol, hostname, port, username,
    // password). A pattern never takes the base's username or password.
    const bool has_protocol = init.protocol.has_value();
    // Each flag includes the one before it, so a given component also blocks everything after it.
    // With only a pathname given, the base supplies protocol, hostname and port but neither search
    // nor hash; with only a search given, it supplies the pathname too.
    const bool has_host = has_protocol || init.hostname.has_value();
    const bool has_port = has_host || init.port.has_value();
    const bool has_pathname = has_port || init.pathname.has_value();
    const bool has_search = has_pathname || init.search.has_value();
    const bool has_hash = has_search || init.hash.has_value();
    const bool has_username = has_port || init.username.has_value();
    const bool has_password = has_username || init.password.has_value();

    if (!has_protocol) result.protocol = process_base_url_string(base->scheme, type);
    if (type != InitType::Pattern && !has_username)
      result.username = process_base_url_string(base->username, type);
    if (type != InitType::Pattern && !has_password)
      result.password = process_base_url_string(base->password, type);
    if (!has_host) result.hostname = process_base_url_string(base->host.value_or(std::string()), type);
    // Digits need no escaping. A base without a port gives "", not an unset port.
    if (!has_port) result.port = base->port ? std::to_string(*base->port) : std::string();
    if (!has_pathname) result.pathname = process_base_url_string(base->pathname(), type);
    if (!has_search) result.search = process_base_url_string(base->query.value_or(std::string()), type);
    if (!has_hash) result.hash = process_base_url_string(base->fragment.value_or(std::string()), type);
  }

  std::string error;
  if (init.protocol && !store(result.protocol, process_protocol(*init.protocol, type), error)) {
    return std::unexpected(error);
  }
  if (init.username && !store(result.username, process_username(*init.username, type), error)) {
    return std::unexpected(error);
  }
  if (init.password && !store(result.password, process_password(*init.password, type), error)) {
    return std::unexpected(error);
  }
  if (init.hostname && !store(result.hostname, process_hostname(*init.hostname, type), error)) {
    return std::unexpected(error);
  }
  // Uses the protocol settled above, whether given or inherited.
  if (init.port &&
      !store(result.port, process_port(*init.port, result.protocol.value_or(std::string()), type), error)) {
    return std::unexpected(error);
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative pathname is resolved against the base URL's directory, as a relative URL would be.
    if (base && !base->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
      // Escaped before joining, so that only the caller's part can hold pattern syntax. Escaping
      // leaves "/" alone, so the search for the last one still works: base "/a/b" and pathname "c"
      // give "/a/" + "c". An empty pathname gives the directory "/a/" itself.
      std::string base_path = process_base_url_string(base->pathname(), type);
      if (auto slash = base_path.rfind('/'); slash != std::string::npos) {
        pathname = base_path.substr(0, slash + 1) + pathname;
      }
    }
    if (!store(result.pathname, process_pathname(pathname, result.protocol.value_or(std::string()), type),
               error)) {
      return std::unexpected(error);
    }
  }
  if (init.search && !store(result.search, process_search(*init.search, type), error)) {
    return std::unexpected(error);
  }
  if (init.hash && !store(result.hash, process_hash(*init.hash, type), error)) {
    return std::unexpected(error);
  }
  // For a pattern, components neither given nor inherited are still unset here.
  return result;
}

}  // namespace zv::url::pattern
