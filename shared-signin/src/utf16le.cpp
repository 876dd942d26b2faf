#include "shared-signin/src/utf16le.h"

#include "shared-signin/src/secure_wipe.h"
#include "text/utf16.h"

namespace zv::signin {

std::expected<std::string, std::string> utf8_to_utf16le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);  // exact for ASCII, the only text the record holds
  if (!text::utf16::append_utf16le(out, text)) {
    secure_wipe(out);
    return std::unexpected("the text is not UTF-8");
  }
  return out;
}

std::expected<std::string, std::string> utf16le_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  if (const auto converted = text::utf16::append_utf8_of_utf16le(out, bytes); !converted) {
    secure_wipe(out);
    if (converted.error() == text::utf16::Utf16Failure::OddLength) {
      return std::unexpected("the secret has an odd number of bytes");
    }
    return std::unexpected("the secret is not valid UTF-16 (unpaired surrogate)");
  }
  return out;
}

}  // namespace zv::signin
