#pragma once
// The encoding of the vault's secret: the record's text as UTF-16 little-endian code units, without a
// terminating NUL, as the Windows credential store holds it for the platform's other applications.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zv::signin {

// UTF-8 text to UTF-16LE bytes; an error text when the input is not well-formed UTF-8. The result is a
// secret's buffer: the caller wipes it.
std::expected<std::string, std::string> utf8_to_utf16le(std::string_view text);

// UTF-16LE bytes to UTF-8 text; an error text for an odd number of bytes or an unpaired surrogate.
std::expected<std::string, std::string> utf16le_to_utf8(std::string_view bytes);

}  // namespace zv::signin
