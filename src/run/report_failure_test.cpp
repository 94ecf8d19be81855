/*
 * Checks the failure text by itself and then both of its destinations. A table of cases runs
 * FailureText over the kinds, partial locations and details, while the later tests drive
 * ReportFailure into a recording console or a recording box. The box handler and the list of
 * recorded boxes outlive a single test, so the tests that depend on them set them first.
 */
#include "run/report_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "platform/errors.h"

namespace {

class RecordingConsole : public LineConsole {
 public:
  void AddLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

std::vector<std::string> boxes;
void RecordBox(const std::string& text) {
  boxes.push_back(text);
}

// Has no leading line end: the expected texts write it themselves, and the console test compares
// this as a line of its own.
const char kAdvice[] =
    "Please check that the path is correct, and the file is not locked or corrupted.";

struct TextCase {
  const char* name;
  // Hands the failure to a callback instead of returning it. A CppException returned by value
  // would be sliced to its base, and the downcasts in FailureText would then read members that are
  // not there.
  std::function<void(const std::function<void(const CppException&)>&)> raise;
  std::string text;
};

TEST(FailureText, IsChosenByKindWithAnOptionalLocation) {
  // Taken from the platform so the cases do not repeat its wording; it includes the trailing line
  // end, which is why the expected texts add none after it.
  const std::string enoent = platform::ErrorText(ENOENT);
  const TextCase cases[] = {
      {"file read", [](auto check) { check(MakeFileReadException("/work/app.jar")); },
       std::string("Unable to read from file: /work/app.jar\n") + kAdvice},
      {"file write", [](auto check) { check(MakeFileWriteException("/work/app.exe")); },
       std::string("Unable to write to file: /work/app.exe\n") + kAdvice},
      {"percent signs stay",
       [](auto check) { check(MakeFileReadException("/work/100%s/%d app.jar")); },
       std::string("Unable to read from file: /work/100%s/%d app.jar\n") + kAdvice},
      {"runtime",
       [](auto check) { check(RuntimeException("Unable to create required process: x")); },
       "Unable to create required process: x"},
      {"runtime, empty", [](auto check) { check(RuntimeException("")); }, ""},
      {"system error with location",
       [](auto check) { check(MakeWin32Exception(ENOENT, "Project::GenerateJars", 581)); },
       "Error location: Project::GenerateJars (581)\n\n" + enoent},
      {"location without line",
       [](auto check) { check(MakeWin32Exception(ENOENT, "Project::GenerateJars", 0)); }, enoent},
      {"line without location",
       [](auto check) {
         RuntimeException e("text");
         // A line number alone must not produce a location prefix; both parts are needed.
         e.line = 12;
         check(e);
       },
       "text"},
      {"location on another kind",
       [](auto check) {
         FileReadException e = MakeFileReadException("f");
         e.location = "Project::Generate";
         e.line = 7;
         check(e);
       },
       std::string("Error location: Project::Generate (7)\n\nUnable to read from file: f\n") +
           kAdvice},
      {"the reason beneath, its line end dropped",
       [](auto check) {
         FileWriteException e = MakeFileWriteException("/work/app.exe");
         // The advice before it has no line end, so one is inserted, and the one at the end here
         // is removed.
         e.detail = "ld.exe: final link failed: No space left on device\n";
         check(e);
       },
       std::string("Unable to write to file: /work/app.exe\n") + kAdvice +
           "\nld.exe: final link failed: No space left on device"},
      {"a reason after a system text that ends its line",
       [](auto check) {
         Win32Exception e = MakeWin32Exception(ENOENT, nullptr, 0);
         // Only line ends at the tail are trimmed, so the one inside the detail stays.
         e.detail = "tool said\nthis";
         check(e);
       },
       enoent + "tool said\nthis"},
      {"unknown kind",
       [](auto check) {
         FileReadException e = MakeFileReadException("f");
         // Matches no case, so the default text is reached without any downcast, although the
         // object is still a file read failure.
         e.kind = 7;
         check(e);
       },
       "Unknown error."},
  };
  for (const TextCase& c : cases) {
    c.raise(
        [&](const CppException& failure) { EXPECT_EQ(FailureText(failure), c.text) << c.name; });
  }
}

TEST(ReportFailure, PrintsToTheConsoleAsLines) {
  RecordingConsole console;
  ReportFailure(MakeFileReadException("/work/100%s/app.jar"), &console);
  ReportFailure(RuntimeException(""), &console);
  ReportFailure(MakeWin32Exception(ENOENT, "Project::GenerateJars", 581), &console);
  // The three reports give two, zero and three lines: the empty message adds none, the blank line
  // after the location is kept, and the final line end of the system text opens no further line.
  EXPECT_EQ(console.lines, (std::vector<std::string>{
                               "Unable to read from file: /work/100%s/app.jar",
                               kAdvice,
                               "Error location: Project::GenerateJars (581)",
                               "",
                               "No such file or directory",
                           }));
}

TEST(ReportFailure, ShowsTheErrorBoxWithoutAConsole) {
  // The list is shared by the process, so a repeated run would otherwise still hold the earlier
  // text.
  boxes.clear();
  SetErrorBoxHandler(&RecordBox);
  ReportFailure(MakeFileReadException("/work/app.jar"), nullptr);
  // Puts the default back before the comparison, so that later tests do not write into the list.
  SetErrorBoxHandler(nullptr);
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       std::string("Unable to read from file: /work/app.jar\n") + kAdvice}));
}

TEST(ReportFailure, DefaultBoxWritesToStandardError) {
  SetErrorBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  ShowErrorBox("Unable to parse executable JAR file.");
  // Already ends its line, so the captured output must show no blank line after it.
  ShowErrorBox("ends with a line end\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Unable to parse executable JAR file.\nends with a line end\n");
}

TEST(SystemErrorText, IsTheSystemsTextWithALineEnd) {
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory\n");
  EXPECT_EQ(SystemErrorText(EACCES), "Permission denied\n");
  // A number without a system message still yields a text that names it, with the same line end.
  EXPECT_EQ(SystemErrorText(999999), "Unknown error 999999\n");
}

}  // namespace
