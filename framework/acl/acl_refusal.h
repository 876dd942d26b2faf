#pragma once
// The answer to a call that the command access table refuses.
#include <string>
#include <string_view>

namespace zv::fw::acl {

// "Command <page name> not allowed by ACL", the page name exactly as the page sent it.
std::string acl_refusal(std::string_view page_name);

}  // namespace zv::fw::acl
