#pragma once
// The browser hand-off address on the app host, which carries a one-time ticket and the return path to
// the platform's server: api_base() + "/api/sso/session?ticket=" + ticket + "&next=" + return path, both
// percent-encoded. Both members are always present, in this order.
#include <string>
#include <string_view>

namespace zv::signin {

std::string handoff_url(std::string_view ticket, std::string_view return_path);

}  // namespace zv::signin
