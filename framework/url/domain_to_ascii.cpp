// Domain to ASCII: UTS #46 processing (non-transitional, CheckBidi and CheckJoiners on, CheckHyphens off;
// UseSTD3ASCIIRules and VerifyDnsLength only when strict), then the URL Standard's own checks.
//
// libidn2 does the processing. It also applies IDNA2008's rules after the UTS #46 mapping, which refuse
// symbols that UTS #46 keeps (U+2603 SNOWMAN, emoji) and hyphens at a label's ends. When that is the
// only reason for a refusal, the labels are processed again here with those code points taken as they
// are and the rest still mapped by libidn2. libidn2 also refuses labels whose A-label passes 63 bytes,
// which the URL Standard allows (VerifyDnsLength off): such a run is mapped in pieces that begin and end
// with a letter at a normalization boundary. libidn2 then checked each run between them alone, so the
// right-to-left rule (RFC 5893) is checked here on the whole domain, and every A-label is read by the
// same rule that writes it, so that what is written here always reads back the same.
#include <idn2.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/url/forbidden_code_points.h"
#include "framework/url/punycode.h"
#include "framework/url/url.h"
#include "framework/url/uts46_symbols.h"
#include "text/utf16.h"
#include "text/utf8.h"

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

// libidn2's refusals of a label whose A-label would pass 63 bytes (it encodes into a buffer of that size),
// and of a text past 255 bytes, which a single long label is too.
bool is_too_long(int rc) {
  return rc == IDN2_TOO_BIG_LABEL || rc == IDN2_PUNYCODE_BIG_OUTPUT || rc == IDN2_TOO_BIG_DOMAIN;
}

// Refusals that come from IDNA2008 rules UTS #46 does not have (with CheckHyphens and VerifyDnsLength off).
// A label with ASCII symbols beside other non-ASCII text is encoded and then refused when libidn2 checks
// the A-label it wrote.
bool is_idna2008_only_refusal(int rc) {
  return rc == IDN2_DISALLOWED || rc == IDN2_HYPHEN_STARTEND || rc == IDN2_2HYPHEN ||
         rc == IDN2_ALABEL_ROUNDTRIP_FAILED || is_too_long(rc);
}

// ASCII that UTS #46 keeps without UseSTD3ASCIIRules and IDNA2008 refuses: all but letters, digits, the
// hyphen and the label separator. What of it no domain may hold is refused afterwards as forbidden.
bool is_ascii_symbol(char32_t cp) {
  return cp < 0x80 && cp != '.' && cp != '-' && !(cp >= 'a' && cp <= 'z') && !(cp >= 'A' && cp <= 'Z') &&
         !(cp >= '0' && cp <= '9');
}

// Code points that UTS #46 leaves as they are and IDNA2008 refuses in this position or at all.
bool is_kept_as_is(char32_t cp) { return cp == '-' || is_ascii_symbol(cp) || is_uts46_valid_symbol(cp); }

std::string to_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) text::utf8::append(out, cp);
  return out;
}

// Whether libidn2 maps `cp` to ASCII text (or to nothing).
bool maps_to_ascii(char32_t cp) {
  if (cp < 0x80) return true;
  const Idn2Result mapped = idn2_to_ascii(to_utf8(std::u32string_view(&cp, 1)), false);
  return mapped.rc == IDN2_OK && !starts_with_xn(mapped.ascii);
}

// A run of a label mapped and checked by libidn2 alone: its code points after mapping, or nothing.
std::optional<std::u32string> map_run(std::u32string_view run) {
  const Idn2Result mapped = idn2_to_ascii(to_utf8(run), false);
  if (mapped.rc != IDN2_OK || mapped.ascii.find('.') != std::string::npos) return std::nullopt;
  auto literal = [&] { return std::u32string(mapped.ascii.begin(), mapped.ascii.end()); };
  if (!starts_with_xn(mapped.ascii)) return literal();
  // An "xn--" text is libidn2's encoding of what the run maps to, unless the run maps to that very
  // text ("xn--abc", or a piece of a long label that begins so): then the label's own check reads it.
  if (std::all_of(run.begin(), run.end(), maps_to_ascii)) return literal();
  return punycode_decode(std::string_view(mapped.ascii).substr(4));
}

bool is_strong_letter(char32_t cp) {
  const auto direction = u_charDirection(static_cast<UChar32>(cp));
  return direction == U_LEFT_TO_RIGHT || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

// Whether a run may be cut before position `i` without changing what mapping and the checks make of it:
// the text does not compose or reorder across the cut, and letters stand on both sides (so no joiner,
// mark, digit or punctuation loses the context its rules read).
bool may_cut_before(std::u32string_view run, std::size_t i) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return false;
  return is_strong_letter(run[i - 1]) && is_strong_letter(run[i]) &&
         unorm2_hasBoundaryBefore(nfc, static_cast<UChar32>(run[i]));
}

// A run too long for libidn2's A-label length check, mapped in pieces of a few code points each.
std::optional<std::u32string> map_long_run(std::u32string_view run) {
  constexpr std::size_t piece = 8;
  std::u32string out;
  std::size_t start = 0;
  while (start < run.size()) {
    std::size_t end = start + piece;
    if (end >= run.size()) {
      end = run.size();
    } else {
      while (end < run.size() && !may_cut_before(run, end)) ++end;
    }
    const auto mapped = map_run(run.substr(start, end - start));
    if (!mapped) return std::nullopt;
    out += *mapped;
    start = end;
  }
  return out;
}

// `text` in Normalization Form C, or nothing when ICU cannot say.
std::optional<std::u32string> to_nfc(const std::u32string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) return std::nullopt;
  std::u16string units;
  for (char32_t cp : text) {
    if (cp >= 0x10000) {
      units.push_back(text::utf16::high_surrogate(cp));
      units.push_back(text::utf16::low_surrogate(cp));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  const auto* source = reinterpret_cast<const UChar*>(units.data());
  const auto length = static_cast<int32_t>(units.size());
  if (unorm2_isNormalized(nfc, source, length, &status) && U_SUCCESS(status)) return text;
  status = U_ZERO_ERROR;
  const int32_t needed = unorm2_normalize(nfc, source, length, nullptr, 0, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR) return std::nullopt;
  std::u16string normalized(static_cast<std::size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  unorm2_normalize(nfc, source, length, reinterpret_cast<UChar*>(normalized.data()), needed, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::u32string out;
  for (std::size_t i = 0; i < normalized.size(); ++i) {
    const char16_t unit = normalized[i];
    if (text::utf16::is_high_surrogate(unit) && i + 1 < normalized.size() &&
        text::utf16::is_low_surrogate(normalized[i + 1])) {
      out.push_back(text::utf16::combine_surrogates(unit, normalized[++i]));
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

// The label after UTS #46 mapping and normalization, with kept code points taken as they are and every
// run between them mapped and checked by libidn2. The kept ones (old Hangul jamo among them) may compose
// with what stands beside them, so the whole label is normalized once more.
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
    const std::u32string_view run = label.substr(i, end - i);
    auto mapped = map_run(run);
    if (!mapped && is_too_long(idn2_to_ascii(to_utf8(run), false).rc)) mapped = map_long_run(run);
    if (!mapped) return std::nullopt;
    out += *mapped;
    i = end;
  }
  return to_nfc(out);
}

// A label as written (ASCII) and as its code points after processing, for the right-to-left rule.
struct Label {
  std::string ascii;
  std::u32string code_points;
};

std::u32string widen(std::string_view ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// An A-label's code points, when it is one that the processing here would write: it decodes, to a label
// neither empty nor all ASCII, that mapping leaves as it is. libidn2 takes an A-label that it did not
// write with fewer checks ("xn--necianon-spec" decodes to U+02DC, which maps to other text), and refuses
// some that UTS #46 keeps (symbols, hyphens at the ends, ASCII symbols beside them).
std::optional<std::u32string> valid_a_label(std::string_view label) {
  auto decoded = punycode_decode(label.substr(4));
  if (!decoded || decoded->empty() || is_ascii(*decoded)) return std::nullopt;
  const auto mapped = map_keeping_symbols(*decoded);
  if (!mapped || *mapped != *decoded) return std::nullopt;
  return decoded;
}

std::optional<Label> label_to_ascii(std::u32string_view label) {
  if (is_ascii(label)) {
    std::string text = to_utf8(label);
    lower_ascii(text);
    if (!starts_with_xn(text)) return Label{text, widen(text)};
    auto decoded = valid_a_label(text);
    if (!decoded) return std::nullopt;
    return Label{std::move(text), std::move(*decoded)};
  }
  const Idn2Result direct = idn2_to_ascii(to_utf8(label), false);
  if (direct.rc == IDN2_OK) {
    if (!starts_with_xn(direct.ascii)) return Label{direct.ascii, widen(direct.ascii)};
    auto decoded = valid_a_label(direct.ascii);
    if (!decoded) return std::nullopt;
    return Label{direct.ascii, std::move(*decoded)};
  }
  if (!is_idna2008_only_refusal(direct.rc)) return std::nullopt;
  const auto mapped = map_keeping_symbols(label);
  if (!mapped) return std::nullopt;
  // Mapped to ASCII ("ｘｎ--..." or a soft hyphen dropped from an A-label): read as such a label is.
  if (is_ascii(*mapped)) return label_to_ascii(*mapped);
  const auto encoded = punycode_encode(*mapped);
  if (!encoded) return std::nullopt;
  return Label{"xn--" + *encoded, *mapped};
}

bool is_label_separator(char32_t cp) { return cp == '.' || cp == 0x3002 || cp == 0xFF0E || cp == 0xFF61; }

UCharDirection bidi_class(char32_t cp) { return u_charDirection(static_cast<UChar32>(cp)); }

bool is_right_to_left_or_arabic_number(char32_t cp) {
  const UCharDirection type = bidi_class(cp);
  return type == U_RIGHT_TO_LEFT || type == U_RIGHT_TO_LEFT_ARABIC || type == U_ARABIC_NUMBER;
}

// RFC 5893's six conditions on one label of a domain that holds right-to-left text.
bool satisfies_bidi_rule(std::u32string_view label) {
  if (label.empty()) return true;
  const UCharDirection first = bidi_class(label.front());
  const bool right_to_left = first == U_RIGHT_TO_LEFT || first == U_RIGHT_TO_LEFT_ARABIC;
  if (!right_to_left && first != U_LEFT_TO_RIGHT) return false;  // 1
  bool has_european_number = false, has_arabic_number = false;
  for (char32_t cp : label) {
    const UCharDirection t = bidi_class(cp);
    const bool common = t == U_EUROPEAN_NUMBER || t == U_EUROPEAN_NUMBER_SEPARATOR ||
                        t == U_COMMON_NUMBER_SEPARATOR || t == U_EUROPEAN_NUMBER_TERMINATOR ||
                        t == U_OTHER_NEUTRAL || t == U_BOUNDARY_NEUTRAL || t == U_DIR_NON_SPACING_MARK;
    const bool allowed = right_to_left ? common || t == U_RIGHT_TO_LEFT || t == U_RIGHT_TO_LEFT_ARABIC ||
                                             t == U_ARABIC_NUMBER         // 2
                                       : common || t == U_LEFT_TO_RIGHT;  // 5
    if (!allowed) return false;
    has_european_number |= t == U_EUROPEAN_NUMBER;
    has_arabic_number |= t == U_ARABIC_NUMBER;
  }
  if (right_to_left && has_european_number && has_arabic_number) return false;  // 4
  std::size_t last = label.size();
  while (last > 0 && bidi_class(label[last - 1]) == U_DIR_NON_SPACING_MARK) --last;
  if (last == 0) return false;
  const UCharDirection end = bidi_class(label[last - 1]);
  if (right_to_left) {  // 3
    return end == U_RIGHT_TO_LEFT || end == U_RIGHT_TO_LEFT_ARABIC || end == U_EUROPEAN_NUMBER ||
           end == U_ARABIC_NUMBER;
  }
  return end == U_LEFT_TO_RIGHT || end == U_EUROPEAN_NUMBER;  // 6
}

// CheckBidi: in a domain with right-to-left text, every label keeps the rule.
bool keeps_bidi_rule(const std::vector<std::u32string>& labels) {
  const bool bidi_domain = std::any_of(labels.begin(), labels.end(), [](const std::u32string& label) {
    return std::any_of(label.begin(), label.end(), is_right_to_left_or_arabic_number);
  });
  return !bidi_domain || std::all_of(labels.begin(), labels.end(), satisfies_bidi_rule);
}

// A domain libidn2 wrote holds only A-labels that the processing here would write, and keeps the
// right-to-left rule across the domain (libidn2 keeps it within each label).
bool ascii_domain_is_valid(std::string_view domain) {
  std::vector<std::u32string> labels;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = domain.find('.', start);
    const std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (starts_with_xn(label)) {
      auto decoded = valid_a_label(label);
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
  for (std::size_t pos = 0; pos < domain.size();) code_points.push_back(text::utf8::decode(domain, pos));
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
    const std::string text =
        text::utf8::is_valid(domain) ? std::string(domain) : text::utf8::to_valid(domain);
    Idn2Result processed = idn2_to_ascii(text, be_strict);
    if (processed.rc == IDN2_OK) {
      if (!ascii_domain_is_valid(processed.ascii)) return std::nullopt;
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
