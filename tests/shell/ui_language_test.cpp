#include "src/main/ui_language.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zv::shell {
namespace {

struct LocaleCase {
  const char* language;
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  const char* title;
};

void set_or_unset(const char* name, const char* value) {
  if (value) ::setenv(name, value, 1);
  else ::unsetenv(name);
}

TEST(WindowTitle, FollowsThePrimaryLanguageOfTheFirstLocaleVariableSet) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, nullptr, "fa_IR.UTF-8", "ولتو"},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", "Velto"},
      {nullptr, nullptr, nullptr, "ar_EG.UTF-8", "Velto"},  // Arabic is not Persian
      {nullptr, nullptr, nullptr, "FA", "ولتو"},
      {"fa:en", nullptr, nullptr, "en_US.UTF-8", "ولتو"},  // LANGUAGE comes first
      {"", nullptr, nullptr, "fa_IR", "ولتو"},             // an empty variable is skipped
      {":fa", nullptr, nullptr, "en_US.UTF-8", "ولتو"},    // so is an empty entry of the list
      {"::", nullptr, nullptr, "fa_IR", "ولتو"},           // a list of empty entries names nothing
      // gettext reads LANGUAGE only when the messages locale is not the C locale.
      {"fa", nullptr, nullptr, "C", "Velto"},
      {"fa", nullptr, nullptr, nullptr, "Velto"},
      {"fa", "POSIX", nullptr, "fa_IR", "Velto"},
      {"fa", nullptr, nullptr, "C.UTF-8", "ولتو"},
      {"fa", nullptr, "en_US", nullptr, "ولتو"},
      {nullptr, "de_DE@euro", nullptr, "fa_IR", "Velto"},
      {nullptr, nullptr, "fa_AF", "en_GB", "ولتو"},
      {nullptr, nullptr, nullptr, "C", "Velto"},
      {nullptr, nullptr, nullptr, nullptr, "Velto"},
  };
  for (const auto& c : cases) {
    set_or_unset("LANGUAGE", c.language);
    set_or_unset("LC_ALL", c.lc_all);
    set_or_unset("LC_MESSAGES", c.lc_messages);
    set_or_unset("LANG", c.lang);
    EXPECT_EQ(window_title_for_ui_language(), c.title)
        << (c.language ? c.language : "-") << ' ' << (c.lc_all ? c.lc_all : "-") << ' '
        << (c.lc_messages ? c.lc_messages : "-") << ' ' << (c.lang ? c.lang : "-");
  }
}

TEST(WindowTitle, LocaleTextsMapToWindowsPrimaryLanguages) {
  EXPECT_EQ(primary_language_of_locale("fa_IR.UTF-8"), 0x29);
  EXPECT_EQ(primary_language_of_locale("en"), 0x09);
  EXPECT_EQ(primary_language_of_locale("ar_SA"), 0x01);
  EXPECT_EQ(primary_language_of_locale("pt_BR.UTF-8@x"), 0x16);
  EXPECT_EQ(primary_language_of_locale("xx_YY"), 0);
  EXPECT_EQ(primary_language_of_locale(""), 0);
}

}  // namespace
}  // namespace zv::shell
