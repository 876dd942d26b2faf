#include "src/main/boot_language.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "src/main/child_process.h"

namespace zv::shell {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of UTF-8 text; an invalid or truncated sequence yields U+FFFD and consumes the
// longest prefix that could have started a valid sequence.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t cp = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) { length = 1; cp = lead & 0x1F; }
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 2; cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 3; cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < length; ++k) {
    if (i >= text.size() || byte(i) < low || byte(i) > high) return kReplacement;
    cp = (cp << 6) | (byte(i++) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return cp;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The last white-space separated piece, as the bytes it spans.
std::optional<std::string_view> last_piece(std::string_view text) {
  std::optional<std::string_view> last;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = next_code_point(text, i);
    if (is_white_space(c)) {
      if (start != std::string_view::npos) last = text.substr(start, at - start);
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) last = text.substr(start);
  return last;
}

// Decimal digits with at most one leading '+', no other sign, at most 4294967295.
std::optional<std::uint32_t> parse_u32(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

std::string language_of(std::uint32_t language_id) {
  switch (language_id & 0x3FF) {
    case 0x29: return "fa";
    case 0x09: return "en";
    case 0x01: return "ar";
    default: return "";
  }
}

std::optional<std::string> second_component(std::string_view identifier) {
  const auto first = identifier.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto rest = identifier.substr(first + 1);
  return std::string(rest.substr(0, rest.find('.')));
}

}  // namespace

std::optional<std::string> boot_language_from_reg_output(std::string_view standard_output) {
  const auto piece = last_piece(standard_output);
  if (!piece) return std::nullopt;
  const auto number = parse_u32(*piece);
  if (!number) return std::nullopt;
  return language_of(*number);
}

std::string probe_boot_language(const BootLanguageSource& source) {
  std::vector<std::string> candidates;
  if (source.publisher) candidates.push_back(*source.publisher);
  if (auto component = second_component(source.identifier)) candidates.push_back(std::move(*component));

  for (const auto& publisher : candidates) {
    const std::string key = "HKCU\\Software\\" + publisher + "\\" + source.product_name;
    const auto output = run_and_capture("reg", {"query", key, "/v", "Installer Language"});
    if (!output) continue;
    if (auto language = boot_language_from_reg_output(output->standard_output)) return *language;
  }
  return "";
}

}  // namespace zv::shell
