#include "shared-signin/src/url/return_path.h"

#include <algorithm>

#include "text/white_space.h"

namespace zv::signin {
namespace {

// A URL parser drops these wherever they stand, so "/\t/host" would be read as "//host".
bool is_tab_or_newline(char c) noexcept { return c == '\t' || c == '\n' || c == '\r'; }

// A URL parser reads a backslash in a web address as a slash, so "/\host" would be read as "//host".
bool is_slash(char c) noexcept { return c == '/' || c == '\\'; }

}  // namespace

std::string normalize_return_path(std::string_view address) {
  std::string text(text::trim_white_space(address));
  std::erase_if(text, is_tab_or_newline);
  std::string_view rest = text;
  // Scheme, user information, host and port go: everything up to the first "://", wherever it stands.
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
  }
  const auto start = rest.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  rest.remove_prefix(start);
  if (rest.front() != '/') return "/" + std::string(rest);
  // "//host/..." (or "/\host/...") would name another host: the leading run of slashes becomes one.
  const auto past_slashes = std::find_if_not(rest.begin(), rest.end(), is_slash);
  return "/" + std::string(past_slashes, rest.end());
}

}  // namespace zv::signin
