#include "framework/acl/execution_origin.h"

namespace zv::fw::acl {

// Stands in until the URL pattern engine is wired in: no remote pattern compiles yet.
struct ExecutionOrigin::CompiledPattern {};

ExecutionOrigin::ExecutionOrigin(std::string source, std::unique_ptr<const CompiledPattern> pattern) noexcept
    : source_(std::move(source)), pattern_(std::move(pattern)) {}
ExecutionOrigin::ExecutionOrigin(ExecutionOrigin&&) noexcept = default;
ExecutionOrigin& ExecutionOrigin::operator=(ExecutionOrigin&&) noexcept = default;
ExecutionOrigin::~ExecutionOrigin() = default;

ExecutionOrigin ExecutionOrigin::local() { return ExecutionOrigin{std::string{}, nullptr}; }

std::expected<ExecutionOrigin, std::string> ExecutionOrigin::remote(std::string_view pattern_source) {
  return std::unexpected("URL pattern \"" + std::string(pattern_source) + "\": URL patterns are not available");
}

bool ExecutionOrigin::accepts(const CallerOrigin& caller) const noexcept {
  if (!pattern_) return caller.is_local();
  return false;
}

}  // namespace zv::fw::acl
