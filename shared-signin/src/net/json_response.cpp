#include "shared-signin/src/net/json_response.h"

#include <chrono>
#include <utility>

#include "shared-signin/src/json_syntax.h"
#include "shared-signin/src/net/http_reply_access.h"
#include "shared-signin/src/wiped_bytes.h"

namespace zv::signin {

std::optional<SecretJson> parse_secret_json(std::string_view text) {
  // One JSON value with optional white space around it; a byte-order mark is not white space.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // Refused before the parser sees it, so that it never copies the text into an error message.
  if (!is_single_json_value(text)) return std::nullopt;
  try {
    // Read as WipedByte, so that the parser's own buffer of each token's raw bytes is zeroed when freed.
    SecretJson value =
        SecretJson::parse(WipedByteIterator(text.data()), WipedByteIterator(text.data() + text.size()),
                          nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (...) {
    // Only allocation can throw here; the text is unusable either way.
    return std::nullopt;
  }
}

std::expected<SecretJson, NetError> read_json_response(HttpReply reply) {
  if (const auto error = status_error(reply.status())) return std::unexpected(*error);

  // Reading and parsing get the reply time-out afresh, counted from here.
  const auto deadline = std::chrono::steady_clock::now() + HttpReplyAccess::reply_timeout(reply);
  const WipedString* body = HttpReplyAccess::read_body(reply, deadline);
  if (body == nullptr) return std::unexpected(NetError::BadReply);
  auto value = parse_secret_json(std::string_view(body->data(), body->size()));
  if (!value || std::chrono::steady_clock::now() > deadline) return std::unexpected(NetError::BadReply);
  return std::move(*value);
}

}  // namespace zv::signin
