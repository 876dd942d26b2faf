#pragma once
// A JSON value whose every string, name and node is zeroed when its memory is freed: replies carry tokens,
// the stored record a refresh token.
#include <cstdint>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared-signin/src/secure_wipe.h"

namespace zv::signin {

using SecretJson = nlohmann::basic_json<std::map, std::vector, WipedString, bool, std::int64_t, std::uint64_t,
                                        double, WipingAllocator>;

}  // namespace zv::signin
