// The cost of testing a parsed URL against the command access table's three remote patterns, against a
// baseline of the standard's own definition measured in the same run: one std::regex per component, built
// from the same part lists. Also counts the allocations a test makes (there should be none).
#include <array>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "framework/acl/remote_pattern.h"
#include "framework/url/url.h"
#include "framework/url/url_pattern.h"
#include "framework/url/url_pattern_canonicalize.h"
#include "framework/url/url_pattern_component.h"
#include "framework/url/url_pattern_parts.h"

namespace {

using Clock = std::chrono::steady_clock;

// The access table's form of a remote origin: query, fragment and a bare path stay open.
zv::url::UrlPattern access_pattern(std::string_view source) {
  return zv::fw::acl::compile_remote_pattern(source).value();
}

// The same pattern as the standard defines matching: one ECMAScript expression per component.
struct RegexPattern {
  std::array<std::regex, 8> components;

  explicit RegexPattern(const zv::url::UrlPattern& pattern) {
    using namespace zv::url::pattern;
    auto compile = [](const std::string& text, const EncodingCallback& encode, const Options& options) {
      auto component = Component::compile(text, encode, options).value();
      return std::regex(generate_regexp_and_names(component.parts(), options).first);
    };
    auto port = [](std::string_view value) { return canonicalize_port(value); };
    components = {compile(pattern.protocol(), canonicalize_protocol, kDefaultOptions),
                  compile(pattern.username(), canonicalize_username, kDefaultOptions),
                  compile(pattern.password(), canonicalize_password, kDefaultOptions),
                  compile(pattern.hostname(), canonicalize_hostname, kHostnameOptions),
                  compile(pattern.port(), port, kDefaultOptions),
                  compile(pattern.pathname(), canonicalize_pathname, kPathnameOptions),
                  compile(pattern.search(), canonicalize_search, kDefaultOptions),
                  compile(pattern.hash(), canonicalize_hash, kDefaultOptions)};
  }

  bool test(const std::array<std::string, 8>& texts) const {
    for (std::size_t k = 0; k < components.size(); ++k) {
      if (!std::regex_match(texts[k], components[k])) return false;
    }
    return true;
  }
};

std::array<std::string, 8> component_texts(const zv::url::Url& url) {
  return {url.scheme,      url.username,   url.password,           url.hostname(),
          url.port_text(), url.pathname(), url.query.value_or(""), url.fragment.value_or("")};
}

template <typename Test>
double nanoseconds_per_call(std::size_t rounds, Test&& test) {
  volatile bool sink = false;
  const auto start = Clock::now();
  for (std::size_t i = 0; i < rounds; ++i) sink = test();
  const auto elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  (void)sink;
  return elapsed / static_cast<double>(rounds);
}

}  // namespace

int main() {
  const std::vector<zv::url::UrlPattern> patterns = {access_pattern("https://app.zelvi.example"),
                                                     access_pattern("https://play.zelvi.example"),
                                                     access_pattern("https://*.zelvi.example")};
  std::vector<RegexPattern> baselines;
  for (const auto& pattern : patterns) baselines.emplace_back(pattern);

  const std::array<const char*, 4> addresses = {
      "https://app.zelvi.example/app/velto?standalone=1&sv=1.0.0.8#top",
      "https://deep.sub.zelvi.example/some/longer/path/here?q=1", "http://app.zelvi.example/",
      "https://unrelated.example.org/"};
  constexpr std::size_t rounds = 200000;
  for (const char* address : addresses) {
    const zv::url::Url url = zv::url::parse(address).value();
    const auto texts = component_texts(url);

    // All (up to) four origin tests of one call: the three remote patterns in table order.
    auto direct = [&] {
      bool any = false;
      for (const auto& pattern : patterns) any = pattern.test(url) || any;
      return any;
    };
    auto baseline = [&] {
      bool any = false;
      for (const auto& regex : baselines) any = regex.test(texts) || any;
      return any;
    };
    if (direct() != baseline()) {
      std::printf("MISMATCH for %s\n", address);
      return 1;
    }
    const std::size_t before = zv::bench::allocations();
    const double direct_ns = nanoseconds_per_call(rounds, direct);
    const double allocations_per_call = static_cast<double>(zv::bench::allocations() - before) / rounds;
    const double baseline_ns = nanoseconds_per_call(rounds / 20, baseline);
    std::printf(
        "url_pattern three-pattern test(Url) %-70s %7.1f ns; std::regex baseline %8.1f ns; ratio %.1fx;"
        " allocations per call %.2f\n",
        address, direct_ns, baseline_ns, baseline_ns / direct_ns, allocations_per_call);
  }
  return 0;
}
