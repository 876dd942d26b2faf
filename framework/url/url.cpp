// The URL record's serializers and the API getters.
#include "framework/url/url.h"

namespace zv::url {

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::href(bool exclude_fragment) const {
  std::string out;
  out.reserve(scheme.size() + username.size() + password.size() + (host ? host->size() : 0) + 16 +
              (query ? query->size() : 0) + (fragment ? fragment->size() : 0) +
              (opaque_path ? opaque_path->size() : path.size() * 8));
  out += scheme;
  out.push_back(':');
  if (host) {
    out += "//";
    if (has_credentials()) {
      out += username;
      if (!password.empty()) {
        out.push_back(':');
        out += password;
      }
      out.push_back('@');
    }
    out += *host;
    if (port) {
      out.push_back(':');
      out += std::to_string(*port);
    }
  } else if (!opaque_path && path.size() > 1 && path.front().empty()) {
    // Keeps "web+demo:/.//not-a-host/" from reading back as a host.
    out += "/.";
  }
  if (opaque_path) {
    out += *opaque_path;
  } else {
    for (const std::string& segment : path) {
      out.push_back('/');
      out += segment;
    }
  }
  if (query) {
    out.push_back('?');
    out += *query;
  }
  if (fragment && !exclude_fragment) {
    out.push_back('#');
    out += *fragment;
  }
  return out;
}

std::string Url::origin() const {
  if (scheme == "blob") {
    // The origin of the URL its path holds, when that is an http(s) URL.
    const auto inner = parse(pathname());
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  if (is_special() && scheme != "file") return scheme + "://" + host_with_port();
  return "null";  // file URLs and every other scheme: an opaque origin
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_with_port() const {
  if (!host) return {};
  if (!port) return *host;
  return *host + ":" + std::to_string(*port);
}

std::string Url::hostname() const { return host.value_or(std::string{}); }

std::string Url::port_text() const { return port ? std::to_string(*port) : std::string{}; }

std::string Url::pathname() const {
  if (opaque_path) return *opaque_path;
  std::string out;
  for (const std::string& segment : path) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string{}; }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string{}; }

}  // namespace zv::url
