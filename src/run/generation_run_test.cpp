// The generation run with the real manifest reader, generator and staged toolchain; the two
// windows are a recording double, since the run is the thing under test and not the toolkit.
#include "run/generation_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "project/project.h"
#include "run/report_failure.h"
#include "testing/target_name_cases.h"

namespace fs = std::filesystem;

void PrintTo(RunOutcome outcome, std::ostream* out) {
  static const char* const names[] = {"Unreadable", "NotExecutable", "Succeeded", "Failed",
                                      "Refused"};
  *out << names[static_cast<int>(outcome)];
}

namespace {

// Records every call the run makes on either window, in order, as one text each. The main
// window's side is this class; the console's side is ConsoleSide below, writing to the same
// record, so that the order across both windows is kept.
class RecordingWindows : public MainWindowView, public LineConsole {
 public:
  std::vector<std::string> events;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  ConsoleButtons buttons{.dismiss = true, .copy = true, .run32 = true, .run64 = true};
  bool mainEnabled = true;
  std::string exe32;
  std::string exe64;
  WindowRect mainRect{100, 50, 505, 500};
  WindowRect consoleRect{0, 0, 637, 486};

  void SetEnabled(bool enabled) override {
    mainEnabled = enabled;
    events.push_back(enabled ? "main enable" : "main disable");
  }
  void SetBusyCursor(bool busy) override { events.push_back(busy ? "main busy" : "main normal"); }
  WindowRect Geometry() const override { return mainRect; }
  void ShowMessageBox(const std::string& text) override {
    boxes.push_back(text);
    events.push_back("box");
  }
  void AddLine(const std::string& line) override {
    lines.push_back(line);
    if (events.empty() || events.back() != "line") events.push_back("line");
  }
};

class ConsoleSide : public ConsoleWindowView {
 public:
  explicit ConsoleSide(RecordingWindows& w) : w_(w) {}
  ConsoleInterface* Console() override { return &w_; }
  void SetCallerForm(MainWindowView* caller) override {
    w_.events.push_back(caller == &w_ ? "caller main" : "caller ?");
  }
  void SetExePaths(const std::string& a, const std::string& b) override {
    w_.exe32 = a.empty() ? a : platform::FullPath(a);
    w_.exe64 = b.empty() ? b : platform::FullPath(b);
    w_.events.push_back("exe paths");
  }
  WindowRect Geometry() const override { return w_.consoleRect; }
  void MoveTo(int left, int top) override {
    w_.consoleRect.left = left;
    w_.consoleRect.top = top;
    w_.events.push_back("move");
  }
  void ClearLines() override {
    w_.lines.clear();
    w_.events.push_back("clear");
  }
  void SetButtons(const ConsoleButtons& b) override {
    w_.buttons = b;
    w_.events.push_back("buttons " + std::to_string(b.dismiss) + std::to_string(b.copy) +
                        std::to_string(b.run32) + std::to_string(b.run64));
  }
  void SetBusyCursor(bool busy) override {
    w_.events.push_back(busy ? "console busy" : "console normal");
  }
  void ShowAndRepaint() override { w_.events.push_back("show"); }
  void AddLine(const std::string& line) override { w_.AddLine(line); }
  void FocusDismiss() override { w_.events.push_back("focus dismiss"); }

 private:
  RecordingWindows& w_;
};

std::vector<std::string>* g_errorBoxes = nullptr;
void RecordErrorBox(const std::string& text) {
  if (g_errorBoxes) g_errorBoxes->push_back(text);
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A real JAR made by the JDK's jar tool; mainClass empty leaves Main-Class out.
fs::path MakeJar(const fs::path& folder, const std::string& name, const std::string& mainClass,
                 const std::string& classPath = std::string()) {
  fs::path staging = folder / (name + ".content");
  fs::create_directories(staging);
  WriteFile(staging / "readme.txt", "content\n");
  std::string manifest;
  if (!mainClass.empty()) manifest += "Main-Class: " + mainClass + "\n";
  if (!classPath.empty()) manifest += "Class-Path: " + classPath + "\n";
  WriteFile(folder / (name + ".mf"), manifest);
  fs::path jar = folder / name;
  std::string command = "jar cfm '" + jar.string() + "' '" + (folder / (name + ".mf")).string() +
                        "' -C '" + staging.string() + "' . 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  fs::remove_all(staging);
  fs::remove(folder / (name + ".mf"));
  return jar;
}

// The staged icon of the installation, so a run with an icon uses a real one.
std::string StagedIcon() {
  for (const auto& entry : fs::recursive_directory_iterator(OSTREL_STAGE_DIR "res")) {
    if (entry.path().extension() == ".ico") return entry.path().string();
  }
  return std::string();
}

class GenerationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
    savedFolder_ = platform::CurrentFolder();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(OSTREL_BINARY_DIR) / "test-work" / "generation_run" /
              (std::string(info->name()) + " dir");
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    g_errorBoxes = &windows_.boxes;
    SetErrorBoxHandler(&RecordErrorBox);
  }
  void TearDown() override {
    platform::SetCurrentFolder(savedFolder_);
    platform::SetInstallFolderForTesting(std::string());
    g_errorBoxes = nullptr;
  }

  RunOutcome Run(const fs::path& jar, const std::string& icon = std::string(),
                 bool build64 = false) {
    return RunGeneration(project_, RunRequest{jar.string(), icon, build64, {}}, windows_, console_);
  }

  fs::path folder_;
  std::string savedFolder_;
  Project project_;
  RecordingWindows windows_;
  ConsoleSide console_{windows_};
};

TEST(GenerationRunNames, FolderPartKeepsOnlyARootsSeparator) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/work/app.jar", "/work"},
      {"/app.jar", "/"},
      {"/a/b/c.jar", "/a/b"},
      {"app.jar", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
}

TEST(GenerationRunNames, CentresOnOuterSizesTruncatingTowardZero) {
  struct Case {
    WindowRect main, console;
    int left, top;
  } cases[] = {
      {{425, 226, 505, 500}, {0, 0, 637, 486}, 359, 233},  // (505-637)/2 = -66
      {{0, 0, 505, 500}, {0, 0, 638, 487}, -66, 6},        // -133/2 truncates to -66
      {{10, 20, 100, 100}, {0, 0, 50, 51}, 35, 44},
  };
  for (const Case& c : cases) {
    int left = 0;
    int top = 0;
    CentreOver(c.main, c.console, left, top);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
  }
}

TEST_F(GenerationRunTest, UnreadableJarShowsTheFileReadBoxAndNothingElse) {
  fs::path jar = folder_ / "100%s broken.jar";
  WriteFile(jar, "this is no zip archive");

  EXPECT_EQ(Run(jar), RunOutcome::Unreadable);

  ASSERT_EQ(windows_.boxes.size(), 1u);
  EXPECT_EQ(windows_.boxes[0], "Unable to read from file: " + jar.string() +
                                   "\nPlease check that the path is correct, and the file is not "
                                   "locked or corrupted.");
  EXPECT_EQ(windows_.events, std::vector<std::string>{});  // no window was touched
  EXPECT_EQ(platform::CurrentFolder(), savedFolder_);
}

TEST_F(GenerationRunTest, JarWithoutMainClassGetsTheParseBox) {
  fs::path jar = MakeJar(folder_, "library.jar", "");

  EXPECT_EQ(Run(jar), RunOutcome::NotExecutable);

  EXPECT_EQ(windows_.boxes, std::vector<std::string>{"Unable to parse executable JAR file."});
  EXPECT_EQ(windows_.events, std::vector<std::string>{"box"});
  EXPECT_TRUE(windows_.mainEnabled);
  EXPECT_EQ(platform::CurrentFolder(), savedFolder_);
}

TEST_F(GenerationRunTest, SuccessfulRunBuildsTheLauncherAndEnablesTheConsole) {
  fs::path jar = MakeJar(folder_, "my.app.jar", "org.example.Main", "lib/a.jar lib/b.jar");

  ASSERT_EQ(Run(jar), RunOutcome::Succeeded) << ::testing::PrintToString(windows_.lines);

  EXPECT_EQ(project_.TargetExe, "my.app.exe");
  EXPECT_EQ(project_.TargetExe64, "");
  EXPECT_EQ(project_.AppIcon, "");
  EXPECT_EQ(project_.AppClass, "org.example.Main");
  EXPECT_EQ(platform::CurrentFolder(), folder_.string());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "my.app.exe"));
  EXPECT_EQ(windows_.exe32, (folder_ / "my.app.exe").string());
  EXPECT_EQ(windows_.exe64, "");
  EXPECT_FALSE(windows_.lines.empty());

  // Every step in its order; the generator's lines come after the console is shown.
  std::vector<std::string> expected = {
      "main disable", "main busy",     "caller main",    "exe paths",  "move",
      "clear",        "buttons 0000",  "console busy",   "show",       "line",
      "buttons 1110", "focus dismiss", "console normal", "main normal"};
  EXPECT_EQ(windows_.events, expected);
  EXPECT_FALSE(windows_.mainEnabled);  // until Dismiss
  EXPECT_EQ(windows_.consoleRect.left, 100 + (505 - 637) / 2);
  EXPECT_EQ(windows_.consoleRect.top, 50 + (500 - 486) / 2);
  EXPECT_TRUE(windows_.boxes.empty());
}

TEST_F(GenerationRunTest, FailedGenerationEndsWithTheFailureTextAndOnlyDismiss) {
  fs::path jar = MakeJar(folder_, "app.jar", "Main");
  // A file the resource compiler cannot read as an icon: only the build itself finds that out.
  std::string icon = (folder_ / "text.ico").string();
  WriteFile(icon, "This is plain text and no icon at all.\n");

  EXPECT_EQ(Run(jar, icon), RunOutcome::Failed);

  EXPECT_EQ(project_.AppIcon, icon);
  ASSERT_GE(windows_.lines.size(), 3u);
  EXPECT_NE(
      std::find(windows_.lines.begin(), windows_.lines.end(), "Unable to read from file: " + icon),
      windows_.lines.end())
      << ::testing::PrintToString(windows_.lines);
  EXPECT_EQ(windows_.lines.back(), "Project generation failed.");
  EXPECT_EQ(windows_.buttons, ConsoleButtons{.dismiss = true});
  EXPECT_FALSE(windows_.mainEnabled);
  std::vector<std::string> ending(windows_.events.end() - 3, windows_.events.end());
  EXPECT_EQ(ending, (std::vector<std::string>{"buttons 1000", "console normal", "main normal"}));
  for (const std::string& e : windows_.events) EXPECT_NE(e, "focus dismiss");
  EXPECT_FALSE(fs::exists(folder_ / "app.exe"));
  EXPECT_TRUE(windows_.boxes.empty());
}

// A file the build would read that is missing or is no file, or a launcher that would replace
// an input, is refused in a box before anything is built: the console never shows.
TEST_F(GenerationRunTest, ARefusedFileIsShownInABoxBeforeAnythingIsBuilt) {
  fs::path jar = MakeJar(folder_, "app.jar", "Main");
  WriteFile(folder_ / "app.exe", "the previous launcher\n");
  struct Case {
    std::string icon;
    std::string box;
  } cases[] = {
      {(folder_ / "missing.ico").string(),
       "app.icon: " + (folder_ / "missing.ico").string() + ": does not exist."},
      {folder_.string(), "app.icon: " + folder_.string() + ": is not a regular file"},
      // The previous launcher given as the icon would be replaced by the new one.
      {(folder_ / "app.exe").string(),
       "output.exe and app.icon both name " + (folder_ / "app.exe").string() +
           ": the launcher would replace an input of its own build."},
  };
  for (const Case& c : cases) {
    windows_.boxes.clear();
    windows_.lines.clear();
    EXPECT_EQ(Run(jar, c.icon), RunOutcome::Refused) << c.icon;
    ASSERT_EQ(windows_.boxes.size(), 1u) << c.icon;
    EXPECT_EQ(windows_.boxes[0].rfind(c.box, 0), 0u) << windows_.boxes[0];
    EXPECT_TRUE(windows_.lines.empty()) << c.icon;
    EXPECT_TRUE(windows_.mainEnabled) << c.icon;
    EXPECT_EQ(fs::file_size(folder_ / "app.exe"), 22u);  // the previous launcher, untouched
  }
}

// The desktop app names the launcher by the same rule as ostrelc and the project file.
TEST_F(GenerationRunTest, NamesTheLauncherAfterTheJarByOneRule) {
  fs::path jar = MakeJar(folder_, "app.jar", "Main");
  int row = 0;
  for (const auto& c : testing_support::kTargetNameCases) {
    fs::path place = folder_ / std::to_string(row++) / c.folder;
    fs::create_directories(place);
    fs::copy_file(jar, place / c.jar);

    ASSERT_EQ(Run(place / c.jar), RunOutcome::Succeeded) << c.jar;

    EXPECT_EQ(project_.TargetExe, c.exe);
    EXPECT_TRUE(fs::is_regular_file(place / c.exe)) << c.jar;
  }
}

TEST_F(GenerationRunTest, SecondRunClearsTheConsoleAndKeepsNothingOfTheFirst) {
  fs::path first = MakeJar(folder_, "first.jar", "First", "dep.jar");
  std::string icon = StagedIcon();
  ASSERT_FALSE(icon.empty());
  ASSERT_EQ(Run(first, icon, /*build64=*/true), RunOutcome::Succeeded)
      << ::testing::PrintToString(windows_.lines);
  EXPECT_EQ(project_.TargetExe64, "first-x64.exe");
  EXPECT_EQ(windows_.buttons, (ConsoleButtons{true, true, true, true}));
  EXPECT_EQ(windows_.exe64, (folder_ / "first-x64.exe").string());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "first-x64.exe"));

  fs::create_directories(folder_ / "other");
  fs::path second = MakeJar(folder_ / "other", "second.jar", "Second");
  windows_.events.clear();
  windows_.lines.push_back("a line of the first run that must go");
  ASSERT_EQ(Run(second), RunOutcome::Succeeded) << ::testing::PrintToString(windows_.lines);

  EXPECT_EQ(project_.TargetExe, "second.exe");
  EXPECT_EQ(project_.TargetExe64, "");
  EXPECT_EQ(project_.AppIcon, "");
  EXPECT_EQ(project_.Classpath.find("dep.jar"), std::string::npos) << project_.Classpath;
  EXPECT_EQ(project_.AppClass, "Second");
  EXPECT_EQ(platform::CurrentFolder(), (folder_ / "other").string());
  for (const std::string& line : windows_.lines)
    EXPECT_NE(line, "a line of the first run that must go");
  EXPECT_EQ(windows_.buttons, (ConsoleButtons{true, true, true, false}));
  EXPECT_EQ(windows_.exe64, "");
  // All four buttons were disabled while the second run worked.
  auto show = std::find(windows_.events.begin(), windows_.events.end(), "show");
  ASSERT_NE(show, windows_.events.end());
  EXPECT_NE(std::find(windows_.events.begin(), show, "buttons 0000"), show);
}

}  // namespace
