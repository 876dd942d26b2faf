// The body of a sign-in API reply, read as the requests read it: one JSON value, then the members each
// request takes from it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared-signin/src/net/json_response.h"

namespace {

using zv::signin::SecretJson;

void take_string(const SecretJson& object, std::string_view name) {
  if (!object.is_object()) return;
  const auto found = object.find(name);
  if (found != object.end() && found->is_string())
    (void)found->get_ref<const zv::signin::WipedString&>().size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto reply = zv::signin::parse_secret_json(body);
  if (!reply) return 0;
  for (std::string_view name : {"token", "refreshToken", "ticket"}) take_string(*reply, name);
  if (reply->is_object()) {
    if (const auto user = reply->find("user"); user != reply->end()) take_string(*user, "id");
  }
  return 0;
}
