#pragma once
// The command access table: the resolved access rules by page name, consulted for every command call
// before any handler sees it, and the decision itself.
//
// A page name is an application command's own name ("zelvi_window_ctl") or "plugin:" + module + "|" +
// command for the framework's built-in modules ("plugin:window|title"); the table is looked up with the
// name exactly as the page sent it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/acl/caller_origin.h"
#include "framework/acl/command_grant.h"
#include "framework/acl/execution_origin.h"
#include "framework/acl/label_pattern.h"

namespace zv::fw::acl {

// Scope values handed to a command with an admitted call.
struct ScopeValues {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

using GrantList = std::vector<CommandGrant>;

struct CommandAccessTable {
  // The decision below checks every command the same way; the flag records that the application's own
  // commands are meant to be checked too.
  bool app_commands_checked = true;
  std::map<std::string, GrantList, std::less<>> allowed_commands;
  std::map<std::string, GrantList, std::less<>> denied_commands;
  std::map<ScopeKey, ScopeValues> command_scopes;
  std::map<std::string, ScopeValues, std::less<>> global_scopes;
};

// The grants of one entry that matched a call, in table order. A view into the table, which must outlive
// it (the table never changes once built); holds no memory of its own.
class AdmittedGrants {
 public:
  // An entry with more grants than this is refused as a whole rather than decided in part.
  static constexpr std::size_t kMaxGrants = 64;

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CommandGrant;
    using difference_type = std::ptrdiff_t;
    using pointer = const CommandGrant*;
    using reference = const CommandGrant&;

    iterator() = default;
    reference operator*() const noexcept { return grants_[std::countr_zero(rest_)]; }
    pointer operator->() const noexcept { return &**this; }
    iterator& operator++() noexcept {
      rest_ &= rest_ - 1;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.rest_ == b.rest_; }

   private:
    friend class AdmittedGrants;
    iterator(const CommandGrant* grants, std::uint64_t rest) : grants_(grants), rest_(rest) {}
    const CommandGrant* grants_ = nullptr;
    std::uint64_t rest_ = 0;
  };

  AdmittedGrants() = default;

  std::size_t size() const noexcept { return static_cast<std::size_t>(std::popcount(kept_)); }
  bool empty() const noexcept { return kept_ == 0; }
  iterator begin() const noexcept { return {grants_, kept_}; }
  iterator end() const noexcept { return {grants_, 0}; }

  // The position in the entry's grant list (0 for its first grant) of the i-th kept grant; i < size().
  std::size_t position(std::size_t i) const noexcept;
  const CommandGrant& operator[](std::size_t i) const noexcept { return grants_[position(i)]; }

 private:
  friend std::optional<AdmittedGrants> admit_command_call(const CommandAccessTable&, std::string_view,
                                                          std::string_view, std::string_view,
                                                          const CallerOrigin&) noexcept;
  AdmittedGrants(const CommandGrant* grants, std::uint64_t kept) : grants_(grants), kept_(kept) {}

  const CommandGrant* grants_ = nullptr;
  std::uint64_t kept_ = 0;  // bit i: grant i of the entry matched
};

// Decides one call: refused (nothing) when the page name is denied, has no allowed entry, or no grant of
// its entry matches both the caller's origin and one of its labels; otherwise the matching grants. Does
// not allocate.
std::optional<AdmittedGrants> admit_command_call(const CommandAccessTable& table, std::string_view page_name,
                                                 std::string_view window_label,
                                                 std::string_view webview_label,
                                                 const CallerOrigin& caller) noexcept;

}  // namespace zv::fw::acl
