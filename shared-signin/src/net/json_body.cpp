#include "shared-signin/src/net/json_body.h"

#include <utility>

#include "shared-signin/src/json_string.h"

namespace zv::signin {

JsonBody::JsonBody() { text_.push_back('{'); }

JsonBody& JsonBody::add_string(std::string_view name, std::string_view value) {
  begin_member(name);
  write_string(value);
  return *this;
}

JsonBody& JsonBody::add_bool(std::string_view name, bool value) {
  begin_member(name);
  text_.append(value ? "true" : "false");
  return *this;
}

std::optional<WipedString> JsonBody::finish() && {
  if (!valid_) return std::nullopt;
  text_.push_back('}');
  return std::move(text_);
}

void JsonBody::begin_member(std::string_view name) {
  if (text_.size() > 1) text_.push_back(',');
  write_string(name);
  text_.push_back(':');
}

void JsonBody::write_string(std::string_view text) {
  // At most six output bytes per input byte; reserving up front keeps the secret in one buffer.
  text_.reserve(text_.size() + text.size() * 6 + 2);
  if (!append_json_string(text_, text)) valid_ = false;
}

}  // namespace zv::signin
