#include "shared-signin/src/net/curl_global.h"

#include <mutex>

#include <curl/curl.h>

namespace zv::signin {

bool curl_ready() noexcept {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

}  // namespace zv::signin
