/*
 * The readers here all rest on sequence_at, which classifies the bytes at one position and leaves
 * moving on to its callers. They differ in how they treat an ill-formed result. Its length is at
 * least 1, so loops that advance by it always end. Encoding is done separately by append.
 */
#include "text/utf8.h"

namespace zv::text::utf8 {

Sequence sequence_at(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t needed = 0;
  char32_t cp = 0;
  // The range of the byte after the lead, which rules out the overlong forms, the surrogates and what
  // lies above U+10FFFF; every later byte is any continuation byte.
  unsigned char lower = 0x80, upper = 0xBF;
  // C0 and C1 could only begin overlong forms, so they end in the last branch, as do stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // The smallest form after E0 is E0 A0 80 (U+0800); the largest after ED is ED 9F BF (U+D7FF),
    // just below the surrogates.
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    cp = lead & 0x07;
  } else {
    return {kReplacement, 1, false};
  }
  std::size_t length = 1;
  for (std::size_t i = 0; i < needed; ++i, ++length) {
    const std::size_t next = at + length;
    // The offending byte is not counted, so it is read again as a lead: E2 82 41 reports length 2,
    // and 41 then decodes as "A".
    if (next >= text.size() || byte(next) < lower || byte(next) > upper) return {kReplacement, length, false};
    cp = (cp << 6) | (byte(next) & 0x3F);
    lower = 0x80;
    upper = 0xBF;
  }
  return {cp, length, true};
}

std::optional<Sequence> last_sequence(std::string_view text) noexcept {
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const Sequence sequence = sequence_at(text, text.size() - length);
    // The length must match too: for 41 80 the two-byte suffix decodes as a well-formed "A" of
    // length 1, which does not end the text.
    if (sequence.well_formed && sequence.length == length) return sequence;
  }
  return std::nullopt;
}

char32_t decode(std::string_view text, std::size_t& pos) noexcept {
  const Sequence sequence = sequence_at(text, pos);
  pos += sequence.length;
  return sequence.code_point;
}

std::optional<char32_t> decode_strict(std::string_view text, std::size_t& at) noexcept {
  // The end of the text gives the same empty result as a malformed sequence, so callers that must
  // tell them apart check the position first.
  if (at >= text.size()) return std::nullopt;
  const Sequence sequence = sequence_at(text, at);
  if (!sequence.well_formed) return std::nullopt;
  at += sequence.length;
  return sequence.code_point;
}

char32_t decode_raw(std::string_view text, std::size_t& pos) noexcept {
  const Sequence sequence = sequence_at(text, pos);
  // Steps one byte even if the maximal subpart is longer: a lone E2 82 yields U+DCE2, then U+DC82.
  if (!sequence.well_formed) return 0xDC00 + static_cast<unsigned char>(text[pos++]);
  pos += sequence.length;
  return sequence.code_point;
}

bool is_valid(std::string_view text) noexcept {
  for (std::size_t pos = 0; pos < text.size();) {
    const Sequence sequence = sequence_at(text, pos);
    if (!sequence.well_formed) return false;
    pos += sequence.length;
  }
  return true;
}

std::string to_valid(std::string_view text) {
  std::string out;
  // Only a first estimate, since one ill-formed byte can grow to the three bytes of U+FFFD.
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < text.size()) append(out, decode(text, pos));
  return out;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace zv::text::utf8
