#include "framework/acl/remote_pattern.h"

namespace zv::fw::acl {

std::expected<url::UrlPattern, std::string> compile_remote_pattern(std::string_view source) {
  auto init = url::parse_constructor_string(source);
  if (!init) return std::unexpected(std::move(init.error()));
  const auto open_when = [](std::optional<std::string>& component, auto&& is_open) {
    if (!component || is_open(*component)) component = "*";
  };
  open_when(init->search, [](const std::string& s) { return s.empty(); });
  open_when(init->hash, [](const std::string& s) { return s.empty(); });
  open_when(init->pathname, [](const std::string& s) { return s.empty() || s == "/"; });
  return url::UrlPattern::compile(*init);
}

}  // namespace zv::fw::acl
