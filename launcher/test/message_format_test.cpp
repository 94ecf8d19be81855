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

TEST(FillSystemText, NamesTheFileForInsertOneAndDropsTheOthers) {
  struct Case {
    const char* text;
    const char* filled;
  };
  for (const Case& c : std::vector<Case>{
           {"Bad EXE format for %1.\r\n", "Bad EXE format for C:\\jre\\jvm.dll.\r\n"},
           {"Access denied.\r\n", "Access denied.\r\n"},
           {"%1 and %1", "C:\\jre\\jvm.dll and C:\\jre\\jvm.dll"},
           {"The %2 of %1 is %3!d!.", "The  of C:\\jre\\jvm.dll is ."},
           {"%10 %11!s! x", "  x"},
           {"100% done, %x %0 %", "100% done, %x %0 %"},
           {"open %1!s", "open C:\\jre\\jvm.dll!s"},
       }) {
    text_t out = {};
    fill_system_text(c.text, "C:\\jre\\jvm.dll", &out);
    EXPECT_STREQ(text_str(&out), c.filled) << c.text;
    text_free(&out);
  }
}

}  // namespace
