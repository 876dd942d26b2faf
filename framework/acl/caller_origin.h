#pragma once
// Where a command call comes from: one of the framework's own local addresses, from which it serves the
// application's embedded pages, or any other address, carried in full as the page showed it at the call.
#include <optional>
#include <utility>

#include "framework/url/url.h"

namespace zv::fw::acl {

class CallerOrigin {
 public:
  static CallerOrigin local() { return CallerOrigin{std::nullopt}; }
  static CallerOrigin remote(url::Url address) { return CallerOrigin{std::move(address)}; }

  bool is_local() const noexcept { return !address_; }
  bool is_remote() const noexcept { return address_.has_value(); }
  // The page's address for a remote caller, null for a local one.
  const url::Url* address() const noexcept { return address_ ? &*address_ : nullptr; }

 private:
  explicit CallerOrigin(std::optional<url::Url> address) : address_(std::move(address)) {}
  std::optional<url::Url> address_;
};

}  // namespace zv::fw::acl
