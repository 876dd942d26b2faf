#include "src/main/boot_language.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "src/main/child_process.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace zv::shell {
namespace {

// The last piece between White_Space characters, as the bytes it spans; the output is read as UTF-8
// with invalid sequences as U+FFFD.
std::optional<std::string_view> last_piece(std::string_view text) {
  std::optional<std::string_view> last;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (text::is_white_space(text::utf8::decode(text, i))) {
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
