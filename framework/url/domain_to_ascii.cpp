// Domain to ASCII: UTS #46 processing (non-transitional, CheckBidi and CheckJoiners on, CheckHyphens off;
// UseSTD3ASCIIRules and VerifyDnsLength only when strict), then the URL Standard's own checks.
//
// libidn2 does the processing. It also applies IDNA2008's rules after the UTS #46 mapping, which refuse
// symbols that UTS #46 keeps (U+2603 SNOWMAN, emoji) and hyphens at a label's ends. When that is the
// only reason for a refusal, the labels are processed again here with those code points taken as they
// are and the rest still mapped by libidn2.
#include <idn2.h>

#include <algorithm>
#include <string>

#include "framework/url/punycode.h"
#include "framework/url/url.h"
#include "framework/url/utf8.h"
#include "framework/url/uts46_symbols.h"

namespace zv::url {
namespace {

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool is_ascii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t cp) { return cp < 0x80; });
}

template <typename Text>
bool starts_with_xn(const Text& label) {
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

void lower_ascii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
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

struct Idn2Result {
  int rc = IDN2_OK;
  std::string ascii;
};

// `text` must hold no U+0000.
Idn2Result idn2_to_ascii(const std::string& text, bool be_strict) {
  int flags = IDN2_NONTRANSITIONAL;
  if (be_strict) flags |= IDN2_USE_STD3_ASCII_RULES;
  uint8_t* output = nullptr;
  Idn2Result result;
  result.rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(text.c_str()), &output, flags);
  if (result.rc == IDN2_OK) result.ascii = reinterpret_cast<const char*>(output);
  idn2_free(output);
  return result;
}

// Refusals that come from IDNA2008 rules UTS #46 does not have (with CheckHyphens and VerifyDnsLength off).
bool is_idna2008_only_refusal(int rc) {
  return rc == IDN2_DISALLOWED || rc == IDN2_HYPHEN_STARTEND || rc == IDN2_2HYPHEN || rc == IDN2_TOO_BIG_DOMAIN;
}

// Code points that UTS #46 leaves as they are and IDNA2008 refuses in this position or at all.
bool is_kept_as_is(char32_t cp) { return cp == '-' || is_uts46_valid_symbol(cp); }

std::string to_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) utf8::append(out, cp);
  return out;
}

// The label after UTS #46 mapping, with kept code points taken as they are and every run between them
// mapped and checked by libidn2.
std::optional<std::u32string> map_keeping_symbols(std::u32string_view label) {
  std::u32string out;
  std::size_t i = 0;
  while (i < label.size()) {
    if (is_kept_as_is(label[i])) {
      out.push_back(label[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < label.size() && !is_kept_as_is(label[end])) ++end;
    const Idn2Result run = idn2_to_ascii(to_utf8(label.substr(i, end - i)), false);
    if (run.rc != IDN2_OK || run.ascii.find('.') != std::string::npos) return std::nullopt;
    if (starts_with_xn(run.ascii)) {
      const auto decoded = punycode_decode(std::string_view(run.ascii).substr(4));
      if (!decoded) return std::nullopt;
      out += *decoded;
    } else {
      for (char c : run.ascii) out.push_back(static_cast<unsigned char>(c));
    }
    i = end;
  }
  return out;
}

std::optional<std::string> label_to_ascii(std::u32string_view label) {
  if (is_ascii(label)) {
    std::string text = to_utf8(label);
    lower_ascii(text);
    if (!starts_with_xn(text)) return text;
    const Idn2Result checked = idn2_to_ascii(text, false);
    if (checked.rc == IDN2_OK) return checked.ascii;
    if (!is_idna2008_only_refusal(checked.rc)) return std::nullopt;
    // The A-label is still valid when it decodes to a label that the processing here leaves unchanged:
    // what this function writes for such a label reads back the same.
    const auto decoded = punycode_decode(std::string_view(text).substr(4));
    if (!decoded || is_ascii(*decoded)) return std::nullopt;  // not Punycode, or Punycode of plain ASCII
    const auto mapped = map_keeping_symbols(*decoded);
    if (!mapped || *mapped != *decoded) return std::nullopt;
    return text;
  }
  const Idn2Result direct = idn2_to_ascii(to_utf8(label), false);
  if (direct.rc == IDN2_OK) return direct.ascii;
  if (!is_idna2008_only_refusal(direct.rc)) return std::nullopt;
  const auto mapped = map_keeping_symbols(label);
  if (!mapped) return std::nullopt;
  if (is_ascii(*mapped)) return to_utf8(*mapped);
  const auto encoded = punycode_encode(*mapped);
  if (!encoded) return std::nullopt;
  return "xn--" + *encoded;
}

bool is_label_separator(char32_t cp) { return cp == '.' || cp == 0x3002 || cp == 0xFF0E || cp == 0xFF61; }

// Label by label, for a domain that libidn2 refused as a whole for an IDNA2008-only reason.
std::optional<std::string> to_ascii_by_label(std::string_view domain) {
  std::u32string code_points;
  for (std::size_t pos = 0; pos < domain.size();) code_points.push_back(utf8::decode(domain, pos));
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < code_points.size() && !is_label_separator(code_points[end])) ++end;
    const auto label = label_to_ascii(std::u32string_view(code_points).substr(start, end - start));
    if (!label) return std::nullopt;
    out += *label;
    if (end == code_points.size()) return out;
    out.push_back('.');
    start = end + 1;
  }
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  std::string result;
  if (!be_strict && is_ascii(domain) && !has_punycode_label(domain)) {
    // For such input UTS #46 processing is only ASCII lower-casing.
    result.assign(domain);
    lower_ascii(result);
  } else {
    // U+0000 is a forbidden domain code point whatever processing keeps it, and C strings cannot hold it.
    if (domain.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string text = utf8::is_valid(domain) ? std::string(domain) : utf8::to_valid(domain);
    Idn2Result processed = idn2_to_ascii(text, be_strict);
    if (processed.rc == IDN2_OK) {
      result = std::move(processed.ascii);
    } else if (!be_strict && is_idna2008_only_refusal(processed.rc)) {
      auto by_label = to_ascii_by_label(text);
      if (!by_label) return std::nullopt;
      result = std::move(*by_label);
    } else {
      return std::nullopt;
    }
  }
  if (result.empty()) return std::nullopt;
  for (char c : result) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

}  // namespace zv::url
