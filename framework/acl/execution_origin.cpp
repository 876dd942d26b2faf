#include "framework/acl/execution_origin.h"

#include "framework/acl/remote_pattern.h"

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
  auto pattern = compile_remote_pattern(pattern_source);
  if (!pattern) {
    std::string text = "URL pattern \"";
    text.append(pattern_source).append("\": ").append(pattern.error());
    return std::unexpected(std::move(text));
  }
  return ExecutionOrigin{std::string(pattern_source),
                         std::make_unique<const CompiledPattern>(CompiledPattern{std::move(*pattern)})};
}

bool ExecutionOrigin::accepts(const CallerOrigin& caller) const noexcept {
  if (!pattern_) return caller.is_local();
  const url::Url* address = caller.address();
  return address && pattern_->pattern.test(*address);
}

}  // namespace zv::fw::acl
