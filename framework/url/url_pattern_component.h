#pragma once
// One compiled component of a URL pattern (protocol, hostname, pathname, ...): its normalized pattern
// string, its part list and group names, and the matcher for it.
//
// The standard defines matching by an ECMAScript regular expression built from the part list. A part
// list without custom regexp groups (fixed text, ":name", "*", "{...}" and modifiers) is matched directly
// by a small backtracking matcher that tries the alternatives in the order that expression would, so it
// accepts the same texts and captures the same groups, without allocating. Only a component with a
// custom regexp group is matched by PCRE2, with JavaScript's escapes and a budget of steps and memory like
// the direct matcher's (see url_pattern.h for what that grammar lacks against the standard's 'v' flag).
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/url/url_pattern_parts.h"

namespace zv::url::pattern {

class Regexp;  // a compiled PCRE2 expression

class Component {
 public:
  static std::expected<Component, std::string> compile(std::string_view input, const EncodingCallback& encode,
                                                       const Options& options);

  const std::string& pattern_string() const { return pattern_string_; }
  const std::vector<std::string>& group_names() const { return group_names_; }
  bool has_regexp_groups() const { return regex_ != nullptr; }
  const PartList& parts() const { return parts_; }

  // True when the component is the bare "*", which accepts every component text a URL can have
  // (URL components never hold line terminators).
  bool matches_everything() const { return matches_everything_; }

  // Whether `input` matches; never allocates on the direct path.
  bool test(std::string_view input) const noexcept;

  // The value of each group, in group_names() order (nullopt: the group took no part in the match), or
  // nullopt when `input` does not match.
  std::optional<std::vector<std::optional<std::string>>> exec(std::string_view input) const;

 private:
  std::string pattern_string_;
  PartList parts_;
  std::vector<std::string> group_names_;
  std::vector<std::size_t> fixed_tail_;         // see DirectMatcher
  std::optional<std::string> exact_text_;       // set when the component is nothing but fixed text
  std::optional<std::string> wildcard_suffix_;  // set when it is "*" followed by fixed text
  char delimiter_ = 0;                          // 0: segment wildcards run to the end
  bool ignore_case_ = false;
  bool matches_everything_ = false;
  std::shared_ptr<const Regexp> regex_;  // set only with a custom regexp group
};

// Whether a compiled protocol component accepts one of the special schemes (http, https, ws, wss, ftp,
// file); such a pattern's pathname is parsed as a hierarchical path.
bool protocol_component_matches_special_scheme(const Component& protocol);

}  // namespace zv::url::pattern
