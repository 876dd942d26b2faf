#pragma once
// URL patterns of the WHATWG URL Pattern Standard: a pattern for each of a URL's eight components,
// built from a constructor string ("https://*.example.com/:path*") or from a dictionary of component
// patterns, and matched against URLs.
//
// Matching follows the standard, with one difference in how it is done: the standard matches with an
// ECMAScript regular expression per component, under the 'v' flag. Components without custom regexp
// groups ("(...)") are matched directly, without a regular expression and without allocating (see
// url_pattern_component.h). A component with a custom regexp group is matched by PCRE2 in UTF mode with
// JavaScript's escapes (\u..., \u{...}, \x..), lookbehind and named groups; it lacks the 'v' flag's
// class set operations ("[[a-z]--[aeiou]]") and \p{...} names differ in places, and it accepts some
// syntax that 'v' refuses (an unescaped "(" inside a class). Such a component refuses component texts
// longer than 4096 bytes, and a match that takes more steps than a budget of a million plus 16 per input
// byte is no match. The direct matcher likewise refuses an input that needs more than 10,000 nested
// repetitions of a repeated part (fewer when the thread's stack would not hold them), or more backtracking
// steps than the same budget (adjacent wildcards such as "/*(.*)*z" backtrack exponentially on a text they
// do not match, in any backtracking engine).
//
// All results are values; nothing here throws.
#include <array>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/url/url.h"

namespace zv::url {

// The dictionary form of a pattern (the standard's URLPatternInit): component patterns, each absent or
// a pattern string, and a base URL that supplies components the dictionary leaves out. As the input of
// test() and exec() it holds component texts instead of patterns.
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;

  friend bool operator==(const UrlPatternInit&, const UrlPatternInit&) = default;
};

struct UrlPatternOptions {
  bool ignore_case = false;
};

// The match of one component: the component text that was matched, and each group's value in the order
// of the groups in the pattern (nullopt for a group that took no part, JavaScript's undefined).
struct UrlPatternComponentResult {
  std::string input;
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct UrlPatternResult {
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

// Parses a constructor string into its dictionary form, as the first step of building a pattern from
// it: "https://example.com" gives protocol "https", hostname "example.com" and port "" and leaves the
// other components out. A string without a protocol needs `base`, which the result then carries as its
// base URL. Callers may adjust the result before compiling it.
std::expected<UrlPatternInit, std::string> parse_constructor_string(
    std::string_view input, std::optional<std::string_view> base = {});

namespace pattern {
struct CompiledPattern;
}

class UrlPattern {
 public:
  // The pattern of a constructor string, relative to `base` when given.
  static std::expected<UrlPattern, std::string> from_constructor_string(
      std::string_view input, std::optional<std::string_view> base = {}, UrlPatternOptions options = {});

  // The pattern of a dictionary; components it leaves out (and that its base URL does not supply)
  // become "*".
  static std::expected<UrlPattern, std::string> compile(const UrlPatternInit& init,
                                                        UrlPatternOptions options = {});

  // Whether the parsed URL matches. Does not allocate when no component has a custom regexp group.
  bool test(const Url& url) const noexcept;
  // Whether the URL text, resolved against `base` when given, matches; an unparsable text does not.
  bool test(std::string_view input, std::optional<std::string_view> base = {}) const;
  // Whether the components of a dictionary match, after canonicalizing them as a URL's components; a
  // dictionary that cannot be canonicalized (a bad base URL, an invalid hostname...) does not.
  bool test(const UrlPatternInit& input) const;

  std::optional<UrlPatternResult> exec(const Url& url) const;
  std::optional<UrlPatternResult> exec(std::string_view input,
                                       std::optional<std::string_view> base = {}) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  // The normalized pattern strings of the components.
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;

  // Whether any component has a custom regexp group.
  bool has_regexp_groups() const;

 private:
  explicit UrlPattern(std::shared_ptr<const pattern::CompiledPattern> compiled)
      : compiled_(std::move(compiled)) {}

  // Never null; immutable once built, so copies may share it.
  std::shared_ptr<const pattern::CompiledPattern> compiled_;
};

}  // namespace zv::url
