#pragma once
// UTF-8 as every part of the program reads and writes it. The well-formed sequences are those of the
// Unicode Standard (no overlong form, no surrogate, nothing above U+10FFFF). What an ill-formed sequence
// becomes is the caller's choice, one function per rule:
//   decode          its maximal subpart is one U+FFFD, as the WHATWG Encoding Standard's decoder has it
//                   (URLs, the output of a program we run, page-script literals);
//   decode_strict   nothing: the text is refused (the sign-in library's records and files);
//   decode_raw      its first byte stands for itself, as U+DC80..U+DCFF, which no valid text yields, so
//                   that two different byte strings never read alike (the window-label patterns).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zv::text::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Sequence {
  char32_t code_point;  // U+FFFD when not well formed
  std::size_t length;   // at least 1: the maximal subpart when not well formed
  bool well_formed;
};

// The sequence that starts at text[at], which must be inside the text.
Sequence sequence_at(std::string_view text, std::size_t at) noexcept;

// The well-formed sequence that ends the text, if there is one.
std::optional<Sequence> last_sequence(std::string_view text) noexcept;

// Decodes the code point at `pos` and moves `pos` past it. An ill-formed sequence yields U+FFFD and moves
// past its maximal subpart.
char32_t decode(std::string_view text, std::size_t& pos) noexcept;

// Decodes the well-formed sequence at `at` and moves `at` past it; nothing (and `at` unmoved) for a
// malformed, truncated, overlong or surrogate form.
std::optional<char32_t> decode_strict(std::string_view text, std::size_t& at) noexcept;

// Decodes the code point at `pos` and moves `pos` past it. A byte that does not start a well-formed
// sequence yields U+DC00 plus the byte and moves one byte.
char32_t decode_raw(std::string_view text, std::size_t& pos) noexcept;

// Every sequence is well formed. A U+FFFD written in the text is well formed like any other.
bool is_valid(std::string_view text) noexcept;

// `text` with every ill-formed sequence replaced as `decode` reads it, by the UTF-8 form of U+FFFD.
std::string to_valid(std::string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append(std::string& out, char32_t code_point);

}  // namespace zv::text::utf8
