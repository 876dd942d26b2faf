#include "src/main/script_literal.h"

#include <unicode/uchar.h>

#include <cstdio>

#include "text/utf8.h"

namespace zv::shell {
namespace {

// One Unicode version decides every class: ICU's, the same tables the engine's own text handling uses.
bool needs_unicode_escape(char32_t c) {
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
  for (std::size_t at = 0; at < value.size();) {
    const text::utf8::Sequence sequence = text::utf8::sequence_at(value, at);
    const std::size_t next = at + sequence.length;
    const char32_t c = sequence.code_point;
    if (!sequence.well_formed) {
      out += "\\u{fffd}";  // one for each maximal ill-formed subpart, as a UTF-8 decoder reads it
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
    } else if (c == 0 && !(next < value.size() && value[next] >= '0' && value[next] <= '9')) {
      out += "\\0";  // before a digit it would read as an octal escape, so that NUL takes \\u{0}
    } else if (needs_unicode_escape(c)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(value.substr(at, sequence.length));
    }
    at = next;
  }
  out.push_back('"');
  return out;
}

}  // namespace zv::shell
