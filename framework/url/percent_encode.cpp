#include "framework/url/percent_encode.h"

#include <array>

#include "text/utf8.h"

namespace zv::url {
namespace {

using AsciiSet = std::array<bool, 128>;

constexpr AsciiSet with(AsciiSet set, std::string_view extra) {
  for (char c : extra) set[static_cast<unsigned char>(c)] = true;
  return set;
}

constexpr AsciiSet c0_control_set() {
  AsciiSet set{};
  for (int c = 0; c <= 0x1F; ++c) set[c] = true;
  set[0x7F] = true;
  return set;
}

// Each set is built from the one the standard derives it from.
constexpr AsciiSet kC0Control = c0_control_set();
constexpr AsciiSet kFragment = with(kC0Control, " \"<>`");
constexpr AsciiSet kQuery = with(kC0Control, " \"#<>");
constexpr AsciiSet kSpecialQuery = with(kQuery, "'");
constexpr AsciiSet kPath = with(kQuery, "?^`{}");
constexpr AsciiSet kUserinfo = with(kPath, "/:;=@[\\]|");
constexpr AsciiSet kComponent = with(kUserinfo, "$%&+,");
constexpr AsciiSet kFormUrlencoded = with(kComponent, "!'()~");

constexpr const AsciiSet& table(EncodeSet set) {
  switch (set) {
    case EncodeSet::C0Control: return kC0Control;
    case EncodeSet::Fragment: return kFragment;
    case EncodeSet::Query: return kQuery;
    case EncodeSet::SpecialQuery: return kSpecialQuery;
    case EncodeSet::Path: return kPath;
    case EncodeSet::Userinfo: return kUserinfo;
    case EncodeSet::Component: return kComponent;
    case EncodeSet::FormUrlencoded: return kFormUrlencoded;
  }
  return kC0Control;
}

constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set, bool space_as_plus) {
  const AsciiSet& ascii = table(set);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (space_as_plus && c == ' ') {
      out.push_back('+');
    } else if (c >= 0x80 || ascii[c]) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(ch);
    }
  }
}

std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus) {
  std::string out;
  out.reserve(input.size());
  if (text::utf8::is_valid(input)) {
    append_percent_encoded(out, input, set, space_as_plus);
  } else {
    append_percent_encoded(out, text::utf8::to_valid(input), set, space_as_plus);
  }
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && hex_value(input[i + 1]) >= 0 &&
        hex_value(input[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2])));
      i += 2;
    } else {
      out.push_back(input[i]);
    }
  }
  return out;
}

}  // namespace zv::url
