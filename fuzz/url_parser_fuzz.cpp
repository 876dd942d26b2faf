// The URL parser on any input, optionally against a base (the input's text after its first NUL byte).
// What the parser writes must parse again to the same address: a host or path it writes and then
// refuses, or reads differently, is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "framework/url/url.h"

namespace {

void require(bool condition, const char* what, std::string_view text) {
  if (condition) return;
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(text.size()), text.data());
  __builtin_trap();
}

void check_round_trip(const zv::url::Url& url) {
  const std::string href = url.href();
  const auto again = zv::url::parse(href);
  require(again.has_value(), "what the parser wrote does not parse", href);
  require(again->href() == href, "what the parser wrote parses to another address", href);
  require(*again == url, "what the parser wrote parses to another record", href);
  // The getters and the origin are read from the same record.
  (void)url.origin();
  (void)url.host_with_port();
  (void)url.pathname();
  (void)url.search();
  (void)url.hash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) {
    if (auto url = zv::url::parse(text)) check_round_trip(*url);
    (void)zv::url::parse_host(text, false);
    (void)zv::url::parse_host(text, true);
    return 0;
  }
  const auto base = zv::url::parse(text.substr(nul + 1));
  if (!base) return 0;
  check_round_trip(*base);
  if (auto url = zv::url::parse(text.substr(0, nul), &*base)) check_round_trip(*url);
  return 0;
}
