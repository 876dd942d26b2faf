#pragma once
// What the reply readers of this folder may do with a reply beyond its status: read the rest of its body.
#include <chrono>

#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/secure_wipe.h"

namespace zv::signin {

struct HttpReplyAccess {
  // Reads the body to its end, giving up at the deadline. Nothing when the transfer failed or ran out of
  // time; else the whole body, owned by the reply (it is zeroed when the reply is dropped).
  static const WipedString* read_body(HttpReply& reply, std::chrono::steady_clock::time_point deadline);

  // The client's reply time-out, from which the body deadline is counted.
  static std::chrono::milliseconds reply_timeout(const HttpReply& reply);
};

}  // namespace zv::signin
