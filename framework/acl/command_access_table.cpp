#include "framework/acl/command_access_table.h"

namespace zv::fw::acl {

std::size_t AdmittedGrants::position(std::size_t i) const noexcept {
  std::uint64_t rest = kept_;
  for (; i > 0; --i) rest &= rest - 1;
  return static_cast<std::size_t>(std::countr_zero(rest));
}

std::optional<AdmittedGrants> admit_command_call(const CommandAccessTable& table, std::string_view page_name,
                                                 std::string_view window_label,
                                                 std::string_view webview_label,
                                                 const CallerOrigin& caller) noexcept {
  if (table.denied_commands.contains(page_name)) return std::nullopt;
  const auto entry = table.allowed_commands.find(page_name);
  if (entry == table.allowed_commands.end()) return std::nullopt;
  const GrantList& grants = entry->second;
  if (grants.size() > AdmittedGrants::kMaxGrants) return std::nullopt;

  std::uint64_t kept = 0;
  for (std::size_t i = 0; i < grants.size(); ++i) {
    const CommandGrant& grant = grants[i];
    if (grant.matches_labels(window_label, webview_label) && grant.origin.accepts(caller))
      kept |= std::uint64_t{1} << i;
  }
  if (kept == 0) return std::nullopt;
  return AdmittedGrants{grants.data(), kept};
}

}  // namespace zv::fw::acl
