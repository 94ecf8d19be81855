#include "platform/process.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
  const char* commandLine;
  std::vector<std::string> args;
};

TEST(SplitCommandLine, FollowsTheRulesOfWindowsStartUpCode) {
  const CommandLineCase cases[] = {
      {"", {}},
      {"prog", {"prog"}},
      {"prog  a\tb ", {"prog", "a", "b"}},
      // The program name: quotes switch quoting and vanish, backslashes stay as they are.
      {"\"C:\\My Tools\\unzip.exe\" -p", {"C:\\My Tools\\unzip.exe", "-p"}},
      {"C:\\x\\\"y z\" a", {"C:\\x\\y z", "a"}},
      {"-o -p \"/tmp/my app.jar\" META-INF/MANIFEST.MF",
       {"-o", "-p", "/tmp/my app.jar", "META-INF/MANIFEST.MF"}},
      // Arguments: backslashes count only before a quote.
      {"prog \"abc\" d e", {"prog", "abc", "d", "e"}},
      {"prog a\\\\\\b d\"e f\"g h", {"prog", "a\\\\\\b", "de fg", "h"}},
      {"prog a\\\\\\\"b c d", {"prog", "a\\\"b", "c", "d"}},
      {"prog a\\\\\\\\\"b c\" d e", {"prog", "a\\\\b c", "d", "e"}},
      {"prog C:\\dir\\ \"C:\\dir\\\\\"", {"prog", "C:\\dir\\", "C:\\dir\\"}},
      // Quotes: a doubled quote inside quotes is one quote; an empty pair is an empty argument.
      {"prog a\"b\"\" c d", {"prog", "ab\" c d"}},
      {"prog \"\" x", {"prog", "", "x"}},
      {"prog a\"\"b", {"prog", "ab"}},
      {"prog \"unclosed arg", {"prog", "unclosed arg"}},
      {"prog 100%s", {"prog", "100%s"}},
      // A leading blank leaves the program name empty.
      {" prog a", {"", "prog", "a"}},
  };
  for (const CommandLineCase& c : cases) {
    EXPECT_EQ(platform::SplitCommandLine(c.commandLine), c.args)
        << "command line: " << c.commandLine;
  }
}

TEST(JoinCommandLine, SplitsBackIntoTheSameArguments) {
  const std::vector<std::string> cases[] = {
      {"C:\\My Tools\\unzip.exe", "-o", "-p", "C:\\Пример ü\\app.jar", "META-INF/MANIFEST.MF"},
      {"prog", "", "a b", "tab\there", "\"quoted\"", "a\"b"},
      {"prog", "C:\\dir\\", "C:\\dir with space\\", "\\\\server\\share\\"},
      {"prog", "back\\\\\"slash", "\\", "\\\"", "100%PATH%", "-@x", "中"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string line = platform::JoinCommandLine(args);
    EXPECT_EQ(platform::SplitCommandLine(line), args) << line;
  }
}

}  // namespace
