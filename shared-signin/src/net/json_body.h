#pragma once
// The compact JSON text of a request body. Members are written in the order they are added (the requests
// add them in byte order of their names); strings are escaped by the JSON rules, as the shared record is
// (json_string.h), and UTF-8 is written as it is. The text lives in a buffer that is zeroed when freed.
#include <cstddef>
#include <optional>
#include <string_view>

#include "shared-signin/src/secure_wipe.h"

namespace zv::signin {

class JsonBody {
 public:
  JsonBody();

  JsonBody& add_string(std::string_view name, std::string_view value);
  JsonBody& add_bool(std::string_view name, bool value);

  // The finished object, or nothing when a text was not valid UTF-8 (it cannot be written as JSON).
  std::optional<WipedString> finish() &&;

 private:
  void begin_member(std::string_view name);
  void write_string(std::string_view text);

  WipedString text_;
  bool valid_ = true;
};

}  // namespace zv::signin
