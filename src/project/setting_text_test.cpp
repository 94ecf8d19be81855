/*
 * Pins down which texts may become settings and how UTF-8 and UTF-16 turn into each other. Two
 * tests run tables with one row per byte pattern, so a new edge case is a new row: the first looks
 * at validity alone, the second at the message and at the difference between plain and display
 * texts. The last test joins the parts: a lone surrogate must leave the conversion as bytes that
 * the validity check refuses.
 */
#include "project/setting_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The edges of UTF-8: what the standard allows is taken, every other form refused.
TEST(IsValidUtf8, TakesTheStandardsFormsOnly) {
  struct Case {
    const char* name;
    // A std::string built with an explicit length keeps a zero inside the text; a character
    // pointer would end the row's text at that zero.
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII with a zero", std::string("a\0b", 3), true},
      {"two bytes, lowest", "\xC2\x80", true},
      {"three bytes, lowest", "\xE0\xA0\x80", true},
      {"before the surrogates", "\xED\x9F\xBF", true},
      {"after the surrogates", "\xEE\x80\x80", true},
      {"four bytes, lowest", "\xF0\x90\x80\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"byte order mark and U+FFFF", "\xEF\xBB\xBF\xEF\xBF\xBF", true},
      {"lone continuation byte", "\x80", false},
      {"Latin-1", "M\xFCller", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"high surrogate", "\xED\xA0\x80", false},
      {"low surrogate", "\xED\xBF\xBF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
      {"cut short", "a\xE6\x97", false},
      {"continuation missing", "\xE6\x41\x41", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(SettingTextFault, RefusesControlsByKindAndNamesTheFirstFault) {
  struct Case {
    std::string text;
    // An empty message means that the text is accepted for this kind.
    const char* plain;
    const char* display;
  };
  const Case cases[] = {
      {"plain \"q\" \\ #include %s", "", ""},
      {"a\tb\nc\rd", "must not hold the control character U+0009", ""},
      {std::string("a\0b", 3), "must not hold a zero character", "must not hold a zero character"},
      {"a\x1b", "must not hold the control character U+001B",
       "must not hold the control character U+001B"},
      {"a\x7f", "must not hold the control character U+007F",
       "must not hold the control character U+007F"},
      {"a\xC2\x9F", "must not hold the control character U+009F",
       "must not hold the control character U+009F"},
      {"a\xC2\xA0 \xE2\x80\xA8", "", ""},  // no-break space, line separator: no control characters
      {"ab\xFC\n", "is not valid UTF-8 (byte 0xFC at offset 2)",
       "is not valid UTF-8 (byte 0xFC at offset 2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingTextFault(c.text, TextKind::Plain), c.plain) << c.text;
    EXPECT_EQ(SettingTextFault(c.text, TextKind::Display), c.display) << c.text;
  }
}

TEST(Utf8Of, KeepsPairsAndLeavesLoneSurrogatesInvalid) {
  EXPECT_EQ(Utf8Of(u"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16Of("\xC3\xA9\xF0\x9F\x98\x80"), u"\u00e9\U0001F600");
  // The third text is a low surrogate before a high one: in that order they are two lone units and
  // no pair, so the result must be refused as well.
  for (std::u16string lone : {std::u16string(1, u'\xD800'), std::u16string(1, u'\xDC00'),
                              std::u16string(u"\xDC00\xD800")}) {
    EXPECT_FALSE(IsValidUtf8(Utf8Of(lone)));
  }
}

}  // namespace
