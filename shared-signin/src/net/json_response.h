#pragma once
// Reading the reply of a sign-in API request as JSON.
#include <expected>
#include <optional>
#include <string_view>

#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/net/net_error.h"
#include "shared-signin/src/secret_json.h"

namespace zv::signin {

// Exactly one JSON value, white space around it allowed, or nothing. Nothing that held a part of the text
// is freed without being zeroed: the value's strings and nodes, and the parser's own buffers.
std::optional<SecretJson> parse_secret_json(std::string_view text);

// 401 or 403: refused, body unread. 2xx: the whole body, read within the reply time-out counted afresh, as
// exactly one JSON value (white space around it allowed); failing that: bad reply. Any other status:
// unavailable, body unread. The reply is dropped before returning, in every case.
std::expected<SecretJson, NetError> read_json_response(HttpReply reply);

}  // namespace zv::signin
