#include "framework/text_marks.h"

namespace zv::fw {
namespace {

bool is_mark_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::string fill_marks(std::string_view text, std::initializer_list<TextMark> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && is_mark_char(text[end])) ++end;
    if (end == at + 1 || end >= text.size() || text[end] != '@') continue;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    for (const auto& [mark, value] : values) {
      if (mark != name) continue;
      out.append(text, done, at - done);
      out.append(value);
      done = end + 1;
      at = end;
      break;
    }
  }
  out.append(text, done);
  return out;
}

}  // namespace zv::fw
