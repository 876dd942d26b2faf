#include "shared-signin/src/net/json_response.h"

#include <chrono>
#include <utility>

#include "shared-signin/src/net/http_reply_access.h"

namespace zv::signin {

std::expected<SecretJson, NetError> read_json_response(HttpReply reply) {
  if (const auto error = status_error(reply.status())) return std::unexpected(*error);

  // Reading and parsing get the reply time-out afresh, counted from here.
  const auto deadline = std::chrono::steady_clock::now() + HttpReplyAccess::reply_timeout(reply);
  const WipedString* body = HttpReplyAccess::read_body(reply, deadline);
  if (body == nullptr) return std::unexpected(NetError::bad_reply);
  // One JSON value with optional white space around it; a byte-order mark is not white space.
  if (body->starts_with("\xEF\xBB\xBF")) return std::unexpected(NetError::bad_reply);
  try {
    SecretJson value = SecretJson::parse(body->begin(), body->end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || std::chrono::steady_clock::now() > deadline) {
      return std::unexpected(NetError::bad_reply);
    }
    return value;
  } catch (...) {
    // Only allocation can throw here; the reply is unusable either way.
    return std::unexpected(NetError::bad_reply);
  }
}

}  // namespace zv::signin
