#pragma once
// The WHATWG URL Standard's URL record, its parser and its serializers.
//
// Input is UTF-8 text. Where the standard works on code points, a byte sequence that is not valid UTF-8
// counts as U+FFFD. All results are values: parsing fails with an empty optional or `false`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::url {

// The states of the basic URL parser. A state override starts the parser in that state on an existing
// record and stops it where the standard's setters stop (used to canonicalize single components).
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// The standard's percent-encode sets, each a superset of the one before it except where noted.
enum class EncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
  FormUrlencoded,  // application/x-www-form-urlencoded
};

// A URL record. Fields hold the standard's values; the member functions are the URL API's getters.
struct Url {
  std::string scheme;                      // lower-case, without ':'
  std::string username;                    // percent-encoded
  std::string password;                    // percent-encoded
  std::optional<std::string> host;         // the serialized host: "example.com", "1.2.3.4", "[::1]", ""
  std::optional<std::uint16_t> port;       // never the scheme's default port after parsing
  std::vector<std::string> path;           // path segments, when the path is not opaque
  std::optional<std::string> opaque_path;  // set when the URL has an opaque path ("mailto:x"); path is empty
  std::optional<std::string> query;        // without '?'
  std::optional<std::string> fragment;     // without '#'

  bool is_special() const;
  bool has_opaque_path() const { return opaque_path.has_value(); }
  bool has_credentials() const { return !username.empty() || !password.empty(); }

  // The URL serializer.
  std::string href(bool exclude_fragment = false) const;
  // The serialization of the URL's origin: "https://example.com:8443", or "null" for an opaque origin.
  std::string origin() const;
  std::string protocol() const;        // scheme + ":"
  std::string host_with_port() const;  // the API's `host` getter: host, ":" and port when there is one
  std::string hostname() const;        // host or ""
  std::string port_text() const;       // port in decimal or ""
  std::string pathname() const;        // the URL path serializer
  std::string search() const;          // "" or "?" + query (also "" for an empty query)
  std::string hash() const;            // "" or "#" + fragment (also "" for an empty fragment)

  friend bool operator==(const Url&, const Url&) = default;
};

// The API URL parser: parses `input`, resolved against `base` when given. Fails with nullopt.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// The basic URL parser with a state override: runs on `url` in place, as the standard's setters do.
// Returns false on failure (the record may then be partly changed). Returning early without a change,
// where the standard "returns" without failure, is success.
bool basic_parse(std::string_view input, Url& url, State state_override);

// The basic URL parser with neither record nor override; the same as `parse`.
std::optional<Url> basic_parse(std::string_view input, const Url* base = nullptr);

// The host parser: the serialized host, or nullopt on failure. `is_opaque` parses an opaque host (the
// host of a URL whose scheme is not special).
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// Domain to ASCII (UTS #46 via libidn2, then the forbidden-domain-code-point checks). nullopt on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

// UTF-8 percent-encodes `input` with `set`. With `space_as_plus` a space becomes '+'
// (application/x-www-form-urlencoded serializing).
std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus = false);
// Percent-decodes bytes: "%41" becomes "A"; a '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

bool is_special_scheme(std::string_view scheme);
// 80 for http and ws, 443 for https and wss, 21 for ftp; nullopt for every other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace zv::url
