#include "shared-signin/src/url/return_path.h"

#include "shared-signin/src/unicode_text.h"

namespace zv::signin {

std::string normalize_return_path(std::string_view address) {
  std::string_view rest = trim_white_space(address);
  // Scheme, user information, host and port go: everything up to the first "://", wherever it stands.
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
  }
  const auto start = rest.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  rest.remove_prefix(start);
  std::string candidate = rest.front() == '/' ? std::string(rest) : "/" + std::string(rest);
  // "//host/..." would name another host.
  std::size_t slashes = 0;
  while (candidate.size() - slashes >= 2 && candidate.compare(slashes, 2, "//") == 0) ++slashes;
  candidate.erase(0, slashes);
  return candidate.empty() ? "/" : candidate;
}

}  // namespace zv::signin
