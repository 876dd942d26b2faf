// Domain to ASCII: UTS #46 processing by libidn2 (non-transitional, CheckBidi and CheckJoiners on,
// CheckHyphens off; UseSTD3ASCIIRules and VerifyDnsLength only when strict), then the URL Standard's
// own checks.
#include <idn2.h>

#include <string>

#include "framework/url/url.h"

namespace zv::url {
namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool starts_with_xn(std::string_view label) {
  return label.size() >= 4 && (label[0] == 'x' || label[0] == 'X') && (label[1] == 'n' || label[1] == 'N') &&
         label[2] == '-' && label[3] == '-';
}

bool has_punycode_label(std::string_view domain) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = domain.find('.', start);
    if (starts_with_xn(domain.substr(start, dot == std::string_view::npos ? dot : dot - start))) return true;
    if (dot == std::string_view::npos) return false;
    start = dot + 1;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  if (c <= 0x1F || c == 0x7F) return true;
  switch (c) {
    case ' ': case '#': case '%': case '/': case ':': case '<': case '>': case '?': case '@': case '[':
    case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

std::optional<std::string> uts46_to_ascii(const std::string& domain, bool be_strict) {
  int flags = IDN2_NONTRANSITIONAL;
  if (be_strict) flags |= IDN2_USE_STD3_ASCII_RULES;
  uint8_t* output = nullptr;
  const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(domain.c_str()), &output, flags);
  if (rc != IDN2_OK) return std::nullopt;
  std::string result(reinterpret_cast<const char*>(output));
  idn2_free(output);
  return result;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string result;
  if (!be_strict && is_ascii(domain) && !has_punycode_label(domain)) {
    // For such input UTS #46 processing is only ASCII lower-casing.
    result.assign(domain);
    for (char& c : result) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  } else {
    // U+0000 is a forbidden domain code point whatever processing keeps it, and C strings cannot hold it.
    if (domain.find('\0') != std::string_view::npos) return std::nullopt;
    auto processed = uts46_to_ascii(std::string(domain), be_strict);
    if (!processed) return std::nullopt;
    result = std::move(*processed);
  }
  if (result.empty()) return std::nullopt;
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

}  // namespace zv::url
