// URL patterns from outside: a constructor string or a dictionary (JSON object of component patterns),
// compiled and matched against a URL text or a dictionary of components. The input is
//   <mode byte> <pattern> NUL <input> [NUL <base>]
// where the mode's low bit picks a dictionary pattern, the next bit a dictionary input, and the third
// ignoreCase. Compiling and matching must end within the matchers' budgets (libFuzzer's -timeout tells a
// hang).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/url/url_pattern.h"

namespace {

using zv::url::UrlPattern;
using zv::url::UrlPatternInit;

std::optional<UrlPatternInit> init_of(std::string_view text) {
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  UrlPatternInit init;
  auto take = [&](const char* key, std::optional<std::string>& field) {
    const auto found = value.find(key);
    if (found != value.end() && found->is_string()) field = found->get<std::string>();
  };
  take("protocol", init.protocol);
  take("username", init.username);
  take("password", init.password);
  take("hostname", init.hostname);
  take("port", init.port);
  take("pathname", init.pathname);
  take("search", init.search);
  take("hash", init.hash);
  take("baseURL", init.base_url);
  return init;
}

std::string_view field(std::string_view& rest) {
  const std::size_t nul = rest.find('\0');
  const std::string_view head = rest.substr(0, nul);
  rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view pattern_text = field(rest);
  const std::string_view input = field(rest);
  const bool has_base = !rest.empty();
  const std::string_view base = field(rest);
  const zv::url::UrlPatternOptions options{.ignore_case = (mode & 4) != 0};

  std::expected<UrlPattern, std::string> pattern = std::unexpected(std::string());
  if (mode & 1) {
    const auto init = init_of(pattern_text);
    if (!init) return 0;
    pattern = UrlPattern::compile(*init, options);
  } else {
    (void)zv::url::parse_constructor_string(pattern_text);
    pattern = has_base ? UrlPattern::from_constructor_string(pattern_text, base, options)
                       : UrlPattern::from_constructor_string(pattern_text, std::nullopt, options);
  }
  if (!pattern) return 0;
  (void)pattern->has_regexp_groups();

  if (mode & 2) {
    if (const auto init = init_of(input)) {
      (void)pattern->test(*init);
      (void)pattern->exec(*init);
    }
  } else {
    const auto with_base = has_base ? std::optional<std::string_view>(base) : std::nullopt;
    const bool tested = pattern->test(input, with_base);
    const bool executed = pattern->exec(input, with_base).has_value();
    if (tested != executed) __builtin_trap();  // test() and exec() decide alike
  }
  return 0;
}
