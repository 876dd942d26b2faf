#include "shared-signin/src/url/handoff_url.h"

#include "shared-signin/src/api_endpoint.h"
#include "shared-signin/src/secure_wipe.h"
#include "shared-signin/src/url/percent_encode.h"

namespace zv::signin {

std::string handoff_url(std::string_view ticket, std::string_view return_path) {
  std::string address(api_base());
  address += "/api/sso/session?ticket=";
  std::string encoded_ticket = percent_encode(ticket);
  address += encoded_ticket;
  secure_wipe(encoded_ticket);
  address += "&next=";
  address += percent_encode(return_path);
  return address;
}

}  // namespace zv::signin
