/*
 * Table-driven checks of two lookups: the locale id chosen from the environment, and the ANSI code
 * page that belongs to an id. The first test sets three variables for each row and asks again, so
 * it also needs SystemDefaultLcid to follow the environment on every call rather than remember its
 * first answer. The second passes ids straight in and depends on no environment.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace {

using testing_support::EnvironmentGuard;

struct LocaleCase {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  uint32_t lcid;
};

TEST(SystemDefaultLcid, ComesFromTheFirstLocaleVariableSet) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, nullptr, 0x0409},
      {nullptr, nullptr, "C", 0x0409},
      {nullptr, nullptr, "POSIX", 0x0409},
      {nullptr, nullptr, "C.UTF-8", 0x0409},
      {nullptr, nullptr, "xx_YY.UTF-8", 0x0409},
      {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
      {nullptr, nullptr, "de_AT", 0x0C07},
      {nullptr, nullptr, "fr_FR.ISO-8859-15@euro", 0x040C},
      {nullptr, nullptr, "sr_RS.UTF-8@latin", 0x241A},
      {nullptr, nullptr, "sr_RS.UTF-8", 0x281A},
      {nullptr, nullptr, "ja_JP.eucJP", 0x0411},
      {nullptr, nullptr, "pt", 0x0416},     // a bare language: its first territory
      {nullptr, nullptr, "de_XX", 0x0407},  // an unknown territory: the language's first
      {nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", 0x0419},
      {"", "ru_RU.UTF-8", "de_DE.UTF-8", 0x0419},  // an empty variable does not count
      {"zh_TW.UTF-8", "ru_RU.UTF-8", "de_DE.UTF-8", 0x0404},
      {"C", "ru_RU.UTF-8", "de_DE.UTF-8", 0x0409},
  };
  for (const LocaleCase& c : cases) {
    // Every variable goes through a guard, even where the row has null: a value inherited from the
    // shell could otherwise decide the result.
    EnvironmentGuard all("LC_ALL", c.lcAll);
    EnvironmentGuard messages("LC_MESSAGES", c.lcMessages);
    EnvironmentGuard lang("LANG", c.lang);
    EXPECT_EQ(platform::SystemDefaultLcid(), c.lcid)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

TEST(AnsiCodePage, OfLanguageIds) {
  // 0x241A and 0x281A share the primary language in their low ten bits (0x1A) yet have different
  // pages, so the primary language alone cannot decide. 0x4C07 reduces to 0x07, as 0x0407 does,
  // and gets 1252.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0x0409, 1252},
      {0x0407, 1252},
      {0x0415, 1250},
      {0x0419, 1251},
      {0x0408, 1253},
      {0x041F, 1254},
      {0x040D, 1255},
      {0x0401, 1256},
      {0x0426, 1257},
      {0x042A, 1258},
      {0x041E, 874},
      {0x0411, 932},
      {0x0804, 936},
      {0x0412, 949},
      {0x0404, 950},
      {0x241A, 1250},
      {0x281A, 1251},
      {0x4C07, 1252},  // an unlisted sublanguage: the primary
                       // language's page
      {0x0439, 0},     // a language without ANSI code page
      {0x007F, 0},     // unknown
  };
  for (const auto& [language, codePage] : cases) {
    EXPECT_EQ(platform::AnsiCodePage(language), codePage) << std::hex << language;
  }
}

}  // namespace
