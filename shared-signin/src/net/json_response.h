#pragma once
// Reading the reply of a sign-in API request as JSON.
#include <expected>

#include <nlohmann/json.hpp>

#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/net/net_error.h"

namespace zv::signin {

// 401 or 403: refused, body unread. 2xx: the whole body, read within the reply time-out counted afresh, as
// exactly one JSON value (white space around it allowed); failing that: bad reply. Any other status:
// unavailable, body unread. The reply is dropped before returning, in every case.
std::expected<nlohmann::json, NetError> read_json_response(HttpReply reply);

// Zeroes every string held in the value (members' names and values alike), for values that carried secrets.
void wipe_json(nlohmann::json& value) noexcept;

}  // namespace zv::signin
