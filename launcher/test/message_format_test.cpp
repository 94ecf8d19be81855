#include "message_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FormatMessage, PutsTheArgumentInAndDropsTheBracketsOfAnEmptyOne) {
  struct Case {
    const char* message;
    const char* argument;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{
           {"Unable to locate suitable Java Runtime (min %s) on this machine.", "17",
            "Unable to locate suitable Java Runtime (min 17) on this machine."},
           {"Unable to locate suitable Java Runtime (min %s) on this machine.", "",
            "Unable to locate suitable Java Runtime on this machine."},
           {"Keine Java-Laufzeit (mindestens %s).", "", "Keine Java-Laufzeit."},
           {"(min %s) nothing found", "", "nothing found"},
           {"Error locating class: %s", "", "Error locating class: "},
           {"Kein Java \xE2\x89\xA5 %s gefunden.", "", "Kein Java \xE2\x89\xA5  gefunden."},
           {"a (b) %s (c)", "", "a (b)  (c)"},
           {"An instance is already running.", "x", "An instance is already running."},
           {"%s and %s", "one", "one and %s"},
           {"100%% (%s)", "", "100%%"},
       }) {
    text_t out = {};
    format_message(c.message, c.argument, &out);
    EXPECT_STREQ(text_str(&out), c.shown) << c.message << " / " << c.argument;
    text_free(&out);
  }
}

}  // namespace
