/*
 * Checks two text fillers, each through a table of inputs and expected outputs. One puts an
 * argument at %s into a text_t that the caller frees; the other fills numbered inserts in a UTF-16
 * text and is called twice, first for the length, then for the characters.
 */
#include "message_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the first %s is filled, and %% stays two characters. With an empty argument, brackets
// around %s go together with one neighbouring space, while a %s outside brackets just vanishes and
// leaves both its spaces.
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

// %10 is one insert, not %1 and a zero. A !...! format goes with its insert only when closed, so
// %1!s keeps its !s.
TEST(FillSystemText, NamesTheFileForInsertOneAndDropsTheOthers) {
  struct Case {
    std::u16string text;
    std::u16string filled;
  };
  const std::u16string file = u"C:\\J\u00e4va\\jvm.dll";
  for (const Case& c : std::vector<Case>{
           {u"Bad EXE format for %1.\r\n", u"Bad EXE format for " + file + u".\r\n"},
           {u"Access denied.\r\n", u"Access denied.\r\n"},
           {u"%1 and %1", file + u" and " + file},
           {u"The %2 of %1 is %3!d!.", u"The  of " + file + u" is ."},
           {u"%10 %11!s! x", u"  x"},
           {u"100% done, %x %0 %", u"100% done, %x %0 %"},
           {u"open %1!s", u"open " + file + u"!s"},
       }) {
    auto text = reinterpret_cast<const utf16_t*>(c.text.c_str());
    auto argument = reinterpret_cast<const utf16_t*>(file.c_str());
    // The length counts no terminator, and a # left in the result shows a unit the second call did
    // not write.
    std::u16string out(fill_system_text(text, argument, nullptr), u'#');
    EXPECT_EQ(fill_system_text(text, argument, reinterpret_cast<utf16_t*>(out.data())), out.size());
    EXPECT_EQ(out, c.filled) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
