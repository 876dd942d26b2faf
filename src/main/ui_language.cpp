#include "src/main/ui_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace zv::shell {
namespace {

constexpr std::uint16_t kLangPersian = 0x29;

// ISO 639 codes and their Windows primary-language identifiers.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 40> kPrimaryLanguages{{
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c}, {"he", 0x0d}, {"hu", 0x0e},
    {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1a}, {"sk", 0x1b}, {"sq", 0x1c},
    {"sv", 0x1d}, {"th", 0x1e}, {"tr", 0x1f}, {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23},
    {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"fa", 0x29},
}};

}  // namespace

std::uint16_t primary_language_of_locale(std::string_view locale) {
  locale = locale.substr(0, locale.find(':'));
  const auto end = locale.find_first_of("_.@-");
  std::string code(locale.substr(0, end));
  std::ranges::transform(code, code.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (code == "c" || code == "posix") return 0x09;  // the untranslated interface is English
  for (const auto& [name, id] : kPrimaryLanguages)
    if (name == code) return id;
  return 0;
}

std::uint16_t user_ui_primary_language() {
  // The messages locale, as gettext takes it: the first of these set and not empty.
  const char* locale = nullptr;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // Like gettext, LANGUAGE counts only when the messages locale is not the C locale (unset, "C" or
  // "POSIX"), and its first entry that is not empty is the language.
  const std::string_view effective = locale ? locale : "C";
  if (effective != "C" && effective != "POSIX") {
    if (const char* list = std::getenv("LANGUAGE")) {
      for (std::string_view rest = list; !rest.empty();) {
        const auto colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        if (!entry.empty()) return primary_language_of_locale(entry);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
      }
    }
  }
  return locale ? primary_language_of_locale(locale) : 0;
}

std::string window_title_for_ui_language() {
  return user_ui_primary_language() == kLangPersian ? "ولتو" : "Velto";
}

}  // namespace zv::shell
