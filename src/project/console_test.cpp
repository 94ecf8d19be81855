/*
 * Checks line splitting directly, and formatting through a console that records what AddLine
 * receives.
 */
#include "project/console.h"

#include <gtest/gtest.h>

namespace {

class RecordingConsole : public LineConsole {
 public:
  void AddLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

struct LineEndCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(ConsoleLines, SplitsAtEveryKindOfLineEnd) {
  // The last two cases fix the rule for empty lines: a line end closes the line before it, even an
  // empty one, but opens none after it.
  const LineEndCase cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
      {"one\n\ntwo", {"one", "", "two"}},
      {"one\r\n\r\n", {"one", ""}},
      {"\n", {""}},
  };
  for (const LineEndCase& c : cases) {
    EXPECT_EQ(SplitConsoleLines(c.text), c.lines) << "text: " << c.text;
  }
}

TEST(ConsoleLines, PrintKeepsPercentSignsOfArguments) {
  RecordingConsole console;
  // The argument holds "%s" itself, so formatting the finished text a second time would change it
  // and fail here.
  console.Print("%s", "C:\\100%s\\app.jar\nsecond");
  EXPECT_EQ(console.lines, (std::vector<std::string>{"C:\\100%s\\app.jar", "second"}));
}

TEST(ConsoleLines, PrintCutsAtTheBufferSize) {
  RecordingConsole console;
  std::string longText(10000, 'x');
  console.Print("%s", longText.c_str());
  ASSERT_EQ(console.lines.size(), 1u);
  EXPECT_EQ(console.lines[0].size(), 8191u);
}

}  // namespace
