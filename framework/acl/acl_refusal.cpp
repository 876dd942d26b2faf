#include "framework/acl/acl_refusal.h"

namespace zv::fw::acl {

std::string acl_refusal(std::string_view page_name) {
  std::string text = "Command ";
  text.append(page_name);
  text.append(" not allowed by ACL");
  return text;
}

}  // namespace zv::fw::acl
