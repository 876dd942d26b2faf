#pragma once
// libcurl's process-wide set-up, done once whichever thread asks first.

namespace zv::signin {

// Whether curl_global_init succeeded; later calls give the first call's answer. Nothing is cleaned up:
// the library stays set up until the process ends.
bool curl_ready() noexcept;

}  // namespace zv::signin
