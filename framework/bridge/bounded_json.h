#pragma once
// JSON text from a page, read into a value with its nesting bounded while it is read: a value nested
// deeper than `kMaxJsonDepth` arrays and objects is refused before it is built, so that nothing that
// walks the value later (copies, dumps, comparisons) can run the stack out. A lone surrogate escape, which
// JSON.stringify writes for a string that holds an unpaired surrogate, is read as U+FFFD.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zv::fw {

// Far above what a page sends, far below what the main thread's stack could walk.
inline constexpr std::size_t kMaxJsonDepth = 512;

struct JsonRefusal {
  enum class Kind { TooDeep, NotJson } kind;
  // The top-level object's member in which the nesting went too deep; empty when the value is no object
  // or the fault is outside its members.
  std::string member;
};

std::expected<nlohmann::json, JsonRefusal> read_bounded_json(std::string_view text);

}  // namespace zv::fw
