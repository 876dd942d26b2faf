// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH, then optionally "-" and dot-separated pre-release
// identifiers, then optionally "+" and dot-separated build identifiers, and nothing else.
#include <charconv>
#include <string>
#include <string_view>

#include "framework/context.h"

namespace zv::fw {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// A numeric identifier: "0", or digits that do not start with "0".
bool is_numeric_identifier(std::string_view text) {
  return !text.empty() && all_digits(text) && (text.size() == 1 || text.front() != '0');
}

std::optional<std::uint64_t> parse_version_number(std::string_view text) {
  if (!is_numeric_identifier(text)) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;  // too large
  return value;
}

// Dot-separated, none empty, each of [0-9A-Za-z-]. Pre-release identifiers that are all digits must not
// carry leading zeros; build identifiers may.
bool are_valid_identifiers(std::string_view text, bool numeric_needs_no_leading_zero) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
    }
    if (numeric_needs_no_leading_zero && all_digits(part) && !is_numeric_identifier(part)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer version;

  std::string_view core = text;
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    if (!are_valid_identifiers(build, false)) return std::nullopt;
    version.build = build;
    core = text.substr(0, plus);
  }
  std::size_t dash = core.find('-');
  if (dash != std::string_view::npos) {
    std::string_view pre = core.substr(dash + 1);
    if (!are_valid_identifiers(pre, true)) return std::nullopt;
    version.pre = pre;
    core = core.substr(0, dash);
  }

  std::size_t first_dot = core.find('.');
  if (first_dot == std::string_view::npos) return std::nullopt;
  std::size_t second_dot = core.find('.', first_dot + 1);
  if (second_dot == std::string_view::npos) return std::nullopt;
  auto major = parse_version_number(core.substr(0, first_dot));
  auto minor = parse_version_number(core.substr(first_dot + 1, second_dot - first_dot - 1));
  auto patch = parse_version_number(core.substr(second_dot + 1));  // a third dot makes it no number
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::string SemVer::to_string() const {
  std::string text = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre.empty()) text += '-' + pre;
  if (!build.empty()) text += '+' + build;
  return text;
}

}  // namespace zv::fw
