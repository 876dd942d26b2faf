#include "framework/acl/execution_origin.h"

#include "framework/url/url_pattern.h"

namespace zv::fw::acl {

struct ExecutionOrigin::CompiledPattern {
  url::UrlPattern pattern;
};

ExecutionOrigin::ExecutionOrigin(std::string source, std::unique_ptr<const CompiledPattern> pattern) noexcept
    : source_(std::move(source)), pattern_(std::move(pattern)) {}
ExecutionOrigin::ExecutionOrigin(ExecutionOrigin&&) noexcept = default;
ExecutionOrigin& ExecutionOrigin::operator=(ExecutionOrigin&&) noexcept = default;
ExecutionOrigin::~ExecutionOrigin() = default;

ExecutionOrigin ExecutionOrigin::local() { return ExecutionOrigin{std::string{}, nullptr}; }

std::expected<ExecutionOrigin, std::string> ExecutionOrigin::remote(std::string_view pattern_source) {
  const auto failed = [&](const std::string& reason) {
    std::string text = "URL pattern \"";
    text.append(pattern_source).append("\": ").append(reason);
    return std::unexpected(std::move(text));
  };
  auto init = url::parse_constructor_string(pattern_source);
  if (!init) return failed(init.error());

  // An origin names hosts, not pages: whatever path, query and fragment the text leaves open, or writes
  // as the bare root, stays open.
  const auto open_when = [](std::optional<std::string>& component, auto&& is_open) {
    if (!component || is_open(*component)) component = "*";
  };
  open_when(init->search, [](const std::string& s) { return s.empty(); });
  open_when(init->hash, [](const std::string& s) { return s.empty(); });
  open_when(init->pathname, [](const std::string& s) { return s.empty() || s == "/"; });

  auto pattern = url::UrlPattern::compile(*init);
  if (!pattern) return failed(pattern.error());
  return ExecutionOrigin{std::string(pattern_source),
                         std::make_unique<const CompiledPattern>(CompiledPattern{std::move(*pattern)})};
}

bool ExecutionOrigin::accepts(const CallerOrigin& caller) const noexcept {
  if (!pattern_) return caller.is_local();
  const url::Url* address = caller.address();
  return address && pattern_->pattern.test(*address);
}

}  // namespace zv::fw::acl
