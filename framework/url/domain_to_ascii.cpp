// Domain to ASCII: UTS #46 processing (non-transitional, CheckBidi and CheckJoiners on, CheckHyphens off;
// UseSTD3ASCIIRules and VerifyDnsLength only when strict), then the URL Standard's own checks.
//
// libidn2 does the processing. It also applies IDNA2008's rules after the UTS #46 mapping, which refuse
// symbols that UTS #46 keeps (U+2603 SNOWMAN, emoji) and hyphens at a label's ends. When that is the
// only reason for a refusal, the labels are processed again here with those code points taken as they
// are and the rest still mapped by libidn2. libidn2 then checked each run between them alone, so the
// right-to-left rule (RFC 5893) is checked here on the whole domain, and an A-label that libidn2 refuses
// is read by the same rule that wrote it, so that what is written here always reads back the same.
#include <fribidi.h>
#include <idn2.h>

#include <algorithm>
#include <string>
#include <vector>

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

// A label as written (ASCII) and as its code points after processing, for the right-to-left rule.
struct Label {
  std::string ascii;
  std::u32string code_points;
};

std::u32string widen(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

std::optional<Label> label_to_ascii(std::u32string_view label) {
  if (is_ascii(label)) {
    std::string text = to_utf8(label);
    lower_ascii(text);
    if (!starts_with_xn(text)) return Label{text, widen(text)};
    const auto decoded = punycode_decode(std::string_view(text).substr(4));
    const Idn2Result checked = idn2_to_ascii(text, false);
    if (checked.rc == IDN2_OK && decoded) return Label{checked.ascii, *decoded};
    // libidn2 refuses A-labels holding what this file keeps (symbols, hyphens at the ends, ASCII
    // symbols beside them). The A-label is still valid when it decodes to a label that the processing
    // here leaves unchanged: that is the label that this function writes as it.
    if (!decoded || decoded->empty() || is_ascii(*decoded)) return std::nullopt;
    const auto mapped = map_keeping_symbols(*decoded);
    if (!mapped || *mapped != *decoded) return std::nullopt;
    return Label{text, *decoded};
  }
  const Idn2Result direct = idn2_to_ascii(to_utf8(label), false);
  if (direct.rc == IDN2_OK) {
    if (!starts_with_xn(direct.ascii)) return Label{direct.ascii, widen(direct.ascii)};
    const auto decoded = punycode_decode(std::string_view(direct.ascii).substr(4));
    if (!decoded) return std::nullopt;
    return Label{direct.ascii, *decoded};
  }
  if (!is_idna2008_only_refusal(direct.rc)) return std::nullopt;
  const auto mapped = map_keeping_symbols(label);
  if (!mapped) return std::nullopt;
  if (is_ascii(*mapped)) return Label{to_utf8(*mapped), *mapped};
  const auto encoded = punycode_encode(*mapped);
  if (!encoded) return std::nullopt;
  return Label{"xn--" + *encoded, *mapped};
}

bool is_label_separator(char32_t cp) { return cp == '.' || cp == 0x3002 || cp == 0xFF0E || cp == 0xFF61; }

FriBidiCharType bidi_class(char32_t cp) { return fribidi_get_bidi_type(static_cast<FriBidiChar>(cp)); }

bool is_right_to_left_or_arabic_number(char32_t cp) {
  const FriBidiCharType type = bidi_class(cp);
  return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_AN;
}

// RFC 5893's six conditions on one label of a domain that holds right-to-left text.
bool satisfies_bidi_rule(std::u32string_view label) {
  if (label.empty()) return true;
  const FriBidiCharType first = bidi_class(label.front());
  const bool right_to_left = first == FRIBIDI_TYPE_RTL || first == FRIBIDI_TYPE_AL;
  if (!right_to_left && first != FRIBIDI_TYPE_LTR) return false;  // 1
  bool has_european_number = false, has_arabic_number = false;
  for (char32_t cp : label) {
    const FriBidiCharType t = bidi_class(cp);
    const bool common = t == FRIBIDI_TYPE_EN || t == FRIBIDI_TYPE_ES || t == FRIBIDI_TYPE_CS ||
                        t == FRIBIDI_TYPE_ET || t == FRIBIDI_TYPE_ON || t == FRIBIDI_TYPE_BN ||
                        t == FRIBIDI_TYPE_NSM;
    const bool allowed = right_to_left ? common || t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_AN  // 2
                                       : common || t == FRIBIDI_TYPE_LTR;                                               // 5
    if (!allowed) return false;
    has_european_number |= t == FRIBIDI_TYPE_EN;
    has_arabic_number |= t == FRIBIDI_TYPE_AN;
  }
  if (right_to_left && has_european_number && has_arabic_number) return false;  // 4
  std::size_t last = label.size();
  while (last > 0 && bidi_class(label[last - 1]) == FRIBIDI_TYPE_NSM) --last;
  if (last == 0) return false;
  const FriBidiCharType end = bidi_class(label[last - 1]);
  if (right_to_left) {  // 3
    return end == FRIBIDI_TYPE_RTL || end == FRIBIDI_TYPE_AL || end == FRIBIDI_TYPE_EN || end == FRIBIDI_TYPE_AN;
  }
  return end == FRIBIDI_TYPE_LTR || end == FRIBIDI_TYPE_EN;  // 6
}

// CheckBidi: in a domain with right-to-left text, every label keeps the rule.
bool keeps_bidi_rule(const std::vector<std::u32string>& labels) {
  const bool bidi_domain = std::any_of(labels.begin(), labels.end(), [](const std::u32string& label) {
    return std::any_of(label.begin(), label.end(), is_right_to_left_or_arabic_number);
  });
  return !bidi_domain || std::all_of(labels.begin(), labels.end(), satisfies_bidi_rule);
}

// The code points of each label of a domain libidn2 wrote: libidn2 keeps the rule within each label, not
// across the domain.
bool ascii_domain_keeps_bidi_rule(std::string_view domain) {
  std::vector<std::u32string> labels;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = domain.find('.', start);
    const std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (starts_with_xn(label)) {
      auto decoded = punycode_decode(label.substr(4));
      if (!decoded) return false;
      labels.push_back(std::move(*decoded));
    } else {
      labels.push_back(widen(label));
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return keeps_bidi_rule(labels);
}

// Label by label, for a domain that libidn2 refused as a whole for an IDNA2008-only reason.
std::optional<std::string> to_ascii_by_label(std::string_view domain) {
  std::u32string code_points;
  for (std::size_t pos = 0; pos < domain.size();) code_points.push_back(utf8::decode(domain, pos));
  std::vector<std::u32string> processed;
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < code_points.size() && !is_label_separator(code_points[end])) ++end;
    auto label = label_to_ascii(std::u32string_view(code_points).substr(start, end - start));
    if (!label) return std::nullopt;
    out += label->ascii;
    processed.push_back(std::move(label->code_points));
    if (end == code_points.size()) break;
    out.push_back('.');
    start = end + 1;
  }
  if (!keeps_bidi_rule(processed)) return std::nullopt;
  return out;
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
      if (!ascii_domain_keeps_bidi_rule(processed.ascii)) return std::nullopt;
      result = std::move(processed.ascii);
    } else if (!be_strict && (is_idna2008_only_refusal(processed.rc) || has_punycode_label(text))) {
      // An A-label that libidn2 refuses may still be one that the label rule below writes.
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
