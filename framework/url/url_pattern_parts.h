#pragma once
// The part list of a URL pattern component: what a pattern string says must appear, in order. Parsed
// from a pattern string, turned back into the normalized pattern string and into the regular expression
// that the standard defines matching by.
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::url::pattern {

enum class PartType {
  FixedText,        // plain text
  Regexp,           // a group with a custom regular expression: "(\\d+)", ":id(\\d+)"
  SegmentWildcard,  // a group matching up to the next delimiter: ":name"
  FullWildcard,     // a group matching everything: "*"
};

enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
  PartType type = PartType::FixedText;
  std::string value;  // the text of a FixedText part, the expression of a Regexp part, else empty
  Modifier modifier = Modifier::None;
  std::string name;  // group name; groups without one are numbered "0", "1", ...
  std::string prefix;
  std::string suffix;

  bool is_group() const { return type != PartType::FixedText; }
  friend bool operator==(const Part&, const Part&) = default;
};

using PartList = std::vector<Part>;

// How a component's patterns behave: the delimiter that ends a segment wildcard ('.' in the hostname,
// '/' in a special pathname, none elsewhere) and the character that becomes an automatic prefix of a
// group ('/' in a special pathname).
struct Options {
  std::string_view delimiter;  // one ASCII character or empty
  std::string_view prefix;     // one ASCII character or empty
  bool ignore_case = false;
};

inline constexpr Options kDefaultOptions{};
inline constexpr Options kHostnameOptions{".", ""};
inline constexpr Options kPathnameOptions{"/", "/"};

// Validates and canonicalizes a piece of fixed text of a component, or fails with an error text.
using EncodingCallback = std::function<std::expected<std::string, std::string>(std::string_view)>;

// Parses a pattern string into its part list, canonicalizing fixed text with `encode`.
std::expected<PartList, std::string> parse_pattern_string(std::string_view input, const Options& options,
                                                          const EncodingCallback& encode);

// "[^" + delimiter + "]+?": the expression of a segment wildcard.
std::string segment_wildcard_regexp(const Options& options);
inline constexpr std::string_view kFullWildcardRegexp = ".*";

// The ECMAScript regular expression the standard matches a component with, and its group names in
// capture order.
std::pair<std::string, std::vector<std::string>> generate_regexp_and_names(const PartList& parts,
                                                                           const Options& options);

// The normalized pattern string of a part list.
std::string generate_pattern_string(const PartList& parts, const Options& options);

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);

}  // namespace zv::url::pattern
