/*
 * Trims by narrowing a view from the front and then the back, so nothing is copied and the result
 * points into the caller's bytes, which must outlive it.
 */
#include "text/white_space.h"

#include "text/utf8.h"

namespace zv::text {

bool is_white_space(char32_t cp) noexcept {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

std::string_view trim_white_space(std::string_view text) noexcept {
  while (!text.empty()) {
    const utf8::Sequence first = utf8::sequence_at(text, 0);
    if (!first.well_formed || !is_white_space(first.code_point)) break;
    text.remove_prefix(first.length);
  }
  // Text that was all white space is empty by now, and last_sequence then returns nothing.
  while (const auto last = utf8::last_sequence(text)) {
    if (!is_white_space(last->code_point)) break;
    text.remove_suffix(last->length);
  }
  return text;
}

}  // namespace zv::text
