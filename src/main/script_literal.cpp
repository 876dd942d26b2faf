#include "src/main/script_literal.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace zv::shell {
namespace {

// Grapheme_Extend = Mn + Me + Other_Grapheme_Extend; these are the Other_Grapheme_Extend code points that
// are neither marks of those two kinds nor format characters.
constexpr std::array<std::pair<char32_t, char32_t>, 23> kOtherGraphemeExtend{{
    {0x09BE, 0x09BE}, {0x09D7, 0x09D7}, {0x0B3E, 0x0B3E}, {0x0B57, 0x0B57}, {0x0BBE, 0x0BBE},
    {0x0BD7, 0x0BD7}, {0x0CC2, 0x0CC2}, {0x0CD5, 0x0CD6}, {0x0D3E, 0x0D3E}, {0x0D57, 0x0D57},
    {0x0DCF, 0x0DCF}, {0x0DDF, 0x0DDF}, {0x1B35, 0x1B35}, {0x302E, 0x302F}, {0xFF9E, 0xFF9F},
    {0x1133E, 0x1133E}, {0x11357, 0x11357}, {0x114B0, 0x114B0}, {0x114BD, 0x114BD},
    {0x115AF, 0x115AF}, {0x11930, 0x11930}, {0x1D165, 0x1D165}, {0x1D16E, 0x1D172},
}};

bool needs_unicode_escape(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
      return true;
    case G_UNICODE_SPACE_SEPARATOR:
      return c != ' ';
    default:
      break;
  }
  return std::ranges::any_of(kOtherGraphemeExtend,
                             [c](const auto& range) { return c >= range.first && c <= range.second; });
}

}  // namespace

std::string quote_script_string(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  const char* p = value.data();
  const char* end = p + value.size();
  while (p < end) {
    const char* next = g_utf8_find_next_char(p, end);
    if (!next) next = end;
    // GLib refuses a NUL byte as a character; it is the code point U+0000 all the same.
    const gunichar c = *p == '\0' ? 0 : g_utf8_get_char_validated(p, next - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      out += "\\u{fffd}";  // never produced from valid text; keeps the literal well formed
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0 && !(next < end && *next >= '0' && *next <= '9')) {
      out += "\\0";  // before a digit it would read as an octal escape, so that NUL takes \\u{0}
    } else if (needs_unicode_escape(c)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(p, next);
    }
    p = next;
  }
  out.push_back('"');
  return out;
}

}  // namespace zv::shell
