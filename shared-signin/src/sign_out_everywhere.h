#pragma once
// Ends the shared sign-in for every desktop application of the platform on this machine: tells the API to
// log the stored refresh token out everywhere (whatever it answers), removes the shared record from the
// vault and stamps the sign-out marker, all under the device lock.
#include <cstdint>
#include <expected>
#include <filesystem>

#include "shared-signin/src/signin_context.h"
#include "shared-signin/src/signin_failure.h"

namespace zv::signin {

// Whether a valid shared record was found (and removed). Fails only with Busy (lock not taken) or
// NoVault (vault not read, or entry not deleted; the marker is then not written).
std::expected<bool, SigninFailure> sign_out_everywhere(SigninContext& context);

// The marker step of a sign-out, for a caller that holds the device lock: creates the directory and
// writes the next stamp, ignoring failures. Holding the lock across the read and the write is what makes
// the stamps of two sign-outs strictly increasing. Returns the stamp.
std::int64_t stamp_signout_marker(const std::filesystem::path& dir);

// The marker value a sign-out writes: the current time, or one more than the previous value when the
// clock is behind it.
std::int64_t next_signout_stamp(std::int64_t now, std::int64_t previous) noexcept;

}  // namespace zv::signin
