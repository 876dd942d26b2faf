#pragma once
// The shared sign-in switch: on unless ZELVI_SHARED_SIGNIN, with White_Space trimmed from both ends, is
// exactly "0". Read afresh on every call.

namespace zv::signin {

bool shared_signin_enabled();

}  // namespace zv::signin
