/*
 * Tests the two directions of command line handling: split_command_line takes a line apart as the
 * C run-time does, and join_command_line writes arguments so that splitting gives them back. The
 * splitter is checked against lines written by hand, and then serves to read what the joiner
 * wrote.
 */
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
  // The arguments are copied out before the array is freed; the array must also end with a null
  // pointer after the last one.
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
  // Before a quote, each pair of backslashes makes one, and an odd one left over makes the quote
  // literal: three backslashes and a quote give one backslash and a quote. Inside quotes a doubled
  // quote gives one, so the three that end the "say" line are a literal quote and the closing one.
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

// Every argument comes back whole, and alone, whatever it holds; the plain ones unchanged.
TEST(JoinCommandLine, SplitReadsEveryArgumentBackAsItWas) {
  struct Case {
    std::u16string arg;
    std::u16string written;
  };
  const std::vector<Case> cases = {
      {u"plain", u"plain"},
      {u"C:\\dir\\", u"C:\\dir\\"},  // no quoting: backslashes stay literal
      {u"-Dx=a\\b", u"-Dx=a\\b"},
      {u"", u"\"\""},
      {u" ", u"\" \""},
      {u"a b", u"\"a b\""},
      {u"tab\there", u"\"tab\there\""},
      {u"line\nbreak", u"\"line\nbreak\""},
      {u"\"", u"\"\\\"\""},
      {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
      {u"C:\\Program Files\\", u"\"C:\\Program Files\\\\\""},  // trailing: doubled
      {u"a\\\"b", u"\"a\\\\\\\"b\""},                          // before a quote: doubled
      {u"\\\\server\\share dir\\\\", u"\"\\\\server\\share dir\\\\\\\\\""},
      {u"\"\"", u"\"\\\"\\\"\""},
      {u"\\\"", u"\"\\\\\\\"\""},
      {u"$(id) `x` %PATH% & | < > ^ ;", u"\"$(id) `x` %PATH% & | < > ^ ;\""},
      {u"-jar", u"-jar"},
      {u"@file", u"@file"},
      {u"\u00fcn\u00ef\u03a9\U0001F600", u"\u00fcn\u00ef\u03a9\U0001F600"},
      {u"\U0001F600 \U0001F600\\", u"\"\U0001F600 \U0001F600\\\\\""},
      {std::u16string(40000, u'x') + u" \"", u""},
  };
  // The program name comes first because it is read by other rules, without escapes; its blank
  // calls for quotes.
  std::vector<std::u16string> expected = {u"C:\\Program Files\\Java\\bin\\java.exe"};
  for (const Case& c : cases) expected.push_back(c.arg);
  std::vector<const utf16_t*> args;
  for (const std::u16string& arg : expected) {
    args.push_back(reinterpret_cast<const utf16_t*>(arg.c_str()));
  }
  utf16_t* line = join_command_line(args.data(), static_cast<int>(args.size()));
  ASSERT_NE(line, nullptr);
  std::u16string joined(reinterpret_cast<const char16_t*>(line));
  std::free(line);
  EXPECT_EQ(Split(joined), expected);
  // Each argument alone, to see the form it is written in.
  for (const Case& c : cases) {
    if (c.written.empty()) continue;
    // p.exe needs no quotes, so what follows it is the argument's own form.
    const utf16_t* one[] = {reinterpret_cast<const utf16_t*>(u"p.exe"),
                            reinterpret_cast<const utf16_t*>(c.arg.c_str())};
    utf16_t* written = join_command_line(one, 2);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(written)), u"p.exe " + c.written)
        << std::string(c.arg.begin(), c.arg.end());
    std::free(written);
  }
}

}  // namespace
