#pragma once
// The user's interface language, as the window title and the offline page need it.
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::shell {

// The primary language of the user's interface, as a Windows primary-language identifier (the low 10 bits
// of a language id: 0x29 Persian, 0x09 English, 0x01 Arabic, ...), as gettext chooses it: the first entry
// of LANGUAGE that is not empty, unless the messages locale (the first of LC_ALL, LC_MESSAGES and LANG
// set and not empty) is the C locale; else that locale. 0 when it names no language this table knows or
// nothing is set.
std::uint16_t user_ui_primary_language();

// The primary-language identifier of one locale text such as "fa_IR.UTF-8", "en" or "de_DE@euro" (of a
// list "fa:en", its first entry).
std::uint16_t primary_language_of_locale(std::string_view locale);

// "ولتو" for a Persian interface, "Velto" for every other.
std::string window_title_for_ui_language();

}  // namespace zv::shell
