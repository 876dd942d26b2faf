#pragma once
// Which pages a grant admits: the application's own local pages, or remote pages whose address a URL
// pattern (WHATWG URL Pattern) accepts.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "framework/acl/caller_origin.h"

namespace zv::fw::acl {

class ExecutionOrigin {
 public:
  static ExecutionOrigin local();
  // The pattern of compile_remote_pattern (remote_pattern.h). Fails with the reason when the text does not
  // parse or compile.
  static std::expected<ExecutionOrigin, std::string> remote(std::string_view pattern_source);

  ExecutionOrigin(ExecutionOrigin&&) noexcept;
  ExecutionOrigin& operator=(ExecutionOrigin&&) noexcept;
  ~ExecutionOrigin();

  bool is_local() const noexcept { return !pattern_; }
  bool is_remote() const noexcept { return pattern_ != nullptr; }
  // The remote pattern's source text; empty for a local origin.
  std::string_view source() const noexcept { return source_; }

  // A local origin accepts a local caller only; a remote one a remote caller whose address its pattern
  // accepts. Does not allocate.
  bool accepts(const CallerOrigin& caller) const noexcept;

 private:
  struct CompiledPattern;  // the compiled URL pattern, kept out of this header
  ExecutionOrigin(std::string source, std::unique_ptr<const CompiledPattern> pattern) noexcept;

  std::string source_;
  std::unique_ptr<const CompiledPattern> pattern_;  // null for a local origin
};

}  // namespace zv::fw::acl
