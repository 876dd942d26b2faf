#include "shared-signin/src/sign_out_everywhere.h"

#include <algorithm>
#include <limits>

#include "shared-signin/src/clock.h"
#include "shared-signin/src/device_lock.h"
#include "shared-signin/src/net/api_requests.h"
#include "shared-signin/src/private_dir.h"
#include "shared-signin/src/signout_marker.h"
#include "shared-signin/src/vault.h"

namespace zv::signin {

std::int64_t next_signout_stamp(std::int64_t now, std::int64_t previous) noexcept {
  // At the very top of the range there is no greater value; the marker then stays where it is.
  if (previous == std::numeric_limits<std::int64_t>::max()) return previous;
  return std::max(now, previous + 1);
}

std::expected<bool, SigninFailure> sign_out_everywhere(SigninContext& context) {
  const auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return std::unexpected(SigninFailure::Busy);

  auto loaded = vault_load(context.vault);
  if (!loaded) return std::unexpected(SigninFailure::NoVault);
  const bool found = loaded->has_value();
  if (found) {
    // The server's answer decides nothing: the sign-out takes effect here even when it cannot be reached.
    [[maybe_unused]] const auto ignored = logout(context.client, (*loaded)->refresh_token());
    loaded->reset();
  }

  // An entry that held no valid record goes too.
  if (!vault_delete(context.vault)) return std::unexpected(SigninFailure::NoVault);

  stamp_signout_marker(context.dir);
  return found;
}

std::int64_t stamp_signout_marker(const std::filesystem::path& dir) {
  // A directory that is not ours is refused again by the marker's read and write.
  [[maybe_unused]] const auto made = make_private_dir(dir);
  const auto stamp = next_signout_stamp(now_ms(), read_signed_out_at(dir));
  write_signed_out_at(dir, stamp);  // a marker that cannot be written is not an error
  return stamp;
}

}  // namespace zv::signin
