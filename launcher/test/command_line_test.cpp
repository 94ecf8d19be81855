#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> Split(const std::u16string& line) {
  int count = 0;
  utf16_t** argv = split_command_line(reinterpret_cast<const utf16_t*>(line.c_str()), &count);
  std::vector<std::u16string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  EXPECT_EQ(argv[count], nullptr);
  std::free(argv);
  return out;
}

TEST(SplitCommandLine, FollowsTheRunTimeRules) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> args;
  };
  for (const Case& c : std::vector<Case>{
           {u"app.exe", {u"app.exe"}},
           {u"\"C:\\My App\\app.exe\" a", {u"C:\\My App\\app.exe", u"a"}},
           {u"\"C:\\dir\\\"x y", {u"C:\\dir\\", u"x", u"y"}},  // no escapes in the program name
           {u"app  a\tb  ", {u"app", u"a", u"b"}},
           {u"app \"a b\" \"\" c", {u"app", u"a b", u"", u"c"}},
           {u"app a\"b c\"d", {u"app", u"ab cd"}},
           {u"app \\\\\"a b\\\\\"", {u"app", u"\\a b\\"}},                // 2n backslashes: quoting
           {u"app \\\"a\\\\\\\"b", {u"app", u"\"a\\\"b"}},                // 2n+1: literal quote
           {u"app C:\\dir\\ x\\\\y", {u"app", u"C:\\dir\\", u"x\\\\y"}},  // no quote: literal
           {u"app \"say \"\"hi\"\"\"", {u"app", u"say \"hi\""}},          // "" inside quotes
           {u"app \u00fcn\u00ef \u03a9 \U0001F600",
            {u"app", u"\u00fcn\u00ef", u"\u03a9", u"\U0001F600"}},
       }) {
    EXPECT_EQ(Split(c.line), c.args) << std::string(c.line.begin(), c.line.end());
  }
}

}  // namespace
