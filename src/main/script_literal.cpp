#include "src/main/script_literal.h"

#include <glib.h>
#include <unicode/uchar.h>

#include <cstdio>

namespace zv::shell {
namespace {

// One Unicode version decides every class: ICU's, the same tables the engine's own text handling uses.
bool needs_unicode_escape(gunichar c) {
  const auto code_point = static_cast<UChar32>(c);
  switch (u_charType(code_point)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    case U_SPACE_SEPARATOR: return c != ' ';
    default: break;
  }
  // Grapheme_Extend: the non-spacing and enclosing marks and the few spacing ones that extend a grapheme.
  return u_hasBinaryProperty(code_point, UCHAR_GRAPHEME_EXTEND);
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
