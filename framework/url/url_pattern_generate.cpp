// Part list -> regular expression and group names, and part list -> normalized pattern string.
#include "framework/url/url_pattern_parts.h"
#include "framework/url/url_pattern_tokenizer.h"
#include "text/utf8.h"

namespace zv::url::pattern {
namespace {

// Regular expressions and pattern strings spell modifiers alike, so both generators use this.
std::string_view modifier_text(Modifier modifier) {
  switch (modifier) {
    case Modifier::ZeroOrMore: return "*";
    case Modifier::Optional: return "?";
    case Modifier::OneOrMore: return "+";
    case Modifier::None: break;
  }
  return "";
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Looks at the first code point as one that continues a name. Empty text gives false, so nothing
// needs separating from it.
bool starts_with_name_code_point(std::string_view text) {
  if (text.empty()) return false;
  std::size_t pos = 0;
  return is_valid_name_code_point(text::utf8::decode(text, pos), false);
}

}  // namespace

// Puts a backslash before each syntax character: "a.b" becomes "a\.b". Bytes of multi-byte UTF-8
// characters never equal these ASCII characters, so they pass unchanged.
std::string escape_regexp_string(std::string_view input) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    switch (c) {
      case '.':
      case '+':
      case '*':
      case '?':
      case '^':
      case '$':
      case '{':
      case '}':
      case '(':
      case ')':
      case '[':
      case ']':
      case '|':
      case '/':
      case '\\': result += '\\'; break;
      default: break;
    }
    result += c;
  }
  return result;
}

// Escapes only what pattern syntax gives a meaning, so "/" and "." stay as they are, unlike in
// escape_regexp_string().
std::string escape_pattern_string(std::string_view input) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    switch (c) {
      case '+':
      case '*':
      case '?':
      case ':':
      case '{':
      case '}':
      case '(':
      case ')':
      case '\\': result += '\\'; break;
      default: break;
    }
    result += c;
  }
  return result;
}

// The delimiter "/" gives "[^\/]+?". An empty delimiter gives "[^]+?", which in ECMAScript matches
// any characters.
std::string segment_wildcard_regexp(const Options& options) {
  return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

// Each part that is not fixed text adds one name and one capturing group of its own, in the same
// order; the other groups written here are "(?:...)" so that they do not shift the numbering. "^"
// and "$" make the expression cover the whole text.
std::pair<std::string, std::vector<std::string>> generate_regexp_and_names(const PartList& parts,
                                                                           const Options& options) {
  std::string result = "^";
  std::vector<std::string> names;
  for (const Part& part : parts) {
    const std::string_view modifier = modifier_text(part.modifier);
    if (part.type == PartType::FixedText) {
      if (part.modifier == Modifier::None) {
        result += escape_regexp_string(part.value);
      } else {
        // The group makes the modifier apply to the whole text: "ab" with "+" becomes "(?:ab)+",
        // not "ab+".
        result += "(?:" + escape_regexp_string(part.value) + ")";
        result += modifier;
      }
      continue;
    }

    names.push_back(part.name);
    std::string regexp_value = part.value;
    if (part.type == PartType::SegmentWildcard) regexp_value = segment_wildcard_regexp(options);
    else if (part.type == PartType::FullWildcard) regexp_value = kFullWildcardRegexp;

    const bool repeating = part.modifier == Modifier::ZeroOrMore || part.modifier == Modifier::OneOrMore;
    if (part.prefix.empty() && part.suffix.empty()) {
      // (<regexp>)<modifier>, or ((?:<regexp>)<modifier>) when it repeats.
      if (!repeating) {
        result += "(" + regexp_value + ")";
        result += modifier;
      } else {
        // The modifier sits inside the capture, so the group holds all the repetitions and not
        // just the last one.
        result += "((?:" + regexp_value + ")";
        result += modifier;
        result += ")";
      }
      continue;
    }

    const std::string prefix = escape_regexp_string(part.prefix);
    const std::string suffix = escape_regexp_string(part.suffix);
    if (!repeating) {
      // (?:<prefix>(<regexp>)<suffix>)<modifier>
      result += "(?:" + prefix + "(" + regexp_value + ")" + suffix + ")";
      result += modifier;
      continue;
    }
    // The prefix and suffix stand between repetitions but not before the first or after the last:
    // (?:<prefix>((?:<regexp>)(?:<suffix><prefix>(?:<regexp>))*)<suffix>)?
    result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix + "(?:" + regexp_value +
              "))*)" + suffix + ")";
    // The expression already demands one repetition, so OneOrMore needs nothing more.
    if (part.modifier == Modifier::ZeroOrMore) result += "?";
  }
  result += "$";
  return {std::move(result), std::move(names)};
}

// Writes a string meant to parse back into the same parts. Braces, escapes and parentheses are
// added where neighbouring text would otherwise be read differently.
std::string generate_pattern_string(const PartList& parts, const Options& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    const std::string_view modifier = modifier_text(part.modifier);

    if (part.type == PartType::FixedText) {
      if (part.modifier == Modifier::None) {
        result += escape_pattern_string(part.value);
      } else {
        result += "{" + escape_pattern_string(part.value) + "}";
        result += modifier;
      }
      continue;
    }

    // A name that starts with a digit is an automatic number, which is not written out.
    const bool custom_name = !part.name.empty() && !is_ascii_digit(part.name[0]);
    // A prefix equal to options.prefix is implied, as in "/:id"; any other prefix, and any suffix,
    // has to be written inside braces.
    bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);

    // ":name" followed by text that could continue the name, or by a numbered group, needs braces to
    // keep the two apart.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == Modifier::None && next && next->prefix.empty() && next->suffix.empty()) {
      // Name "foo" before the text "bar" is written "{:foo}bar", since ":foobar" would be one
      // longer name.
      if (next->type == PartType::FixedText) {
        needs_grouping = starts_with_name_code_point(next->value);
      } else {
        // Without braces, a parenthesised group right after ":foo" would be read as that name's
        // own regexp.
        needs_grouping = !next->name.empty() && is_ascii_digit(next->name[0]);
      }
    }

    // A group right after fixed text ending in the prefix character would take that character as its
    // automatic prefix when parsed again.
    if (!needs_grouping && part.prefix.empty() && previous && previous->type == PartType::FixedText &&
        !previous->value.empty() && !options.prefix.empty() && previous->value.back() == options.prefix[0]) {
      // With the prefix "/", the text "a/" followed by an unprefixed ":id" is written "a/{:id}".
      needs_grouping = true;
    }

    if (needs_grouping) result += "{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += ":" + part.name;
    if (part.type == PartType::Regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      // An unnamed segment wildcard has no shorthand, so its regexp is spelled out.
      result += "(" + segment_wildcard_regexp(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // A "*" directly after a group without a modifier would be read as that group's modifier, so
      // there the wildcard is written in parentheses. An opening brace or a prefix in between
      // makes "*" unambiguous again.
      if (!custom_name && (!previous || previous->type == PartType::FixedText ||
                           previous->modifier != Modifier::None || needs_grouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(";
        result += kFullWildcardRegexp;
        result += ")";
      }
    }
    // The suffix "bar" after the name "foo" is written "{:foo\bar}": the backslash ends the name
    // and leaves the "b" literal.
    if (part.type == PartType::SegmentWildcard && custom_name && starts_with_name_code_point(part.suffix)) {
      result += '\\';
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += "}";
    // Comes after the closing brace, so it applies to prefix, value and suffix together.
    result += modifier;
  }
  return result;
}

}  // namespace zv::url::pattern
