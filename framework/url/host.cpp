// The host parser: IPv6 in brackets, opaque hosts of non-special URLs, domains and IPv4 addresses.
#include <string>

#include "framework/url/forbidden_code_points.h"
#include "framework/url/ipv4.h"
#include "framework/url/ipv6.h"
#include "framework/url/percent_encode.h"
#include "framework/url/url.h"

namespace zv::url {
namespace {

std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  }
  std::string out;
  out.reserve(input.size());
  append_percent_encoded(out, input, EncodeSet::C0Control);
  return out;
}

}  // namespace

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return "[" + serialize_ipv6(*address) + "]";
  }
  if (is_opaque) return parse_opaque_host(input);

  // The domain is the percent-decoded text read as UTF-8 (a BOM stays); domain_to_ascii reads invalid
  // UTF-8 as U+FFFD itself. Text without '%' decodes to itself and is not copied.
  std::optional<std::string> ascii = input.find('%') == std::string_view::npos
                                         ? domain_to_ascii(input, false)
                                         : domain_to_ascii(percent_decode(input), false);
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) {
    const auto address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii;
}

}  // namespace zv::url
