#pragma once
// The code points that the URL standard forbids in hosts, and the larger set it forbids in domains.

namespace zv::url {

inline bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}

// A forbidden host code point, a C0 control, "%" or U+007F.
inline bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(static_cast<char>(c)) || c <= 0x1F || c == '%' || c == 0x7F;
}

}  // namespace zv::url
