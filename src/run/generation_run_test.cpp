// The generation run with the real manifest reader, generator and staged toolchain; its events go
// to a recording double, since the run is the thing under test and not what a front end shows.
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

// Records every event of the run, in order, as one text each, and the lines it prints.
class RecordingEvents : public RunEvents, public LineConsole {
 public:
  std::vector<std::string> events;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;  // the texts the run stopped with, and the error box's
  RunTargets targets;

  ConsoleInterface* Console() override { return this; }
  void Stopped(const std::string& text) override {
    boxes.push_back(text);
    events.push_back("stopped");
  }
  void BuildStarted(const RunTargets& started) override {
    targets = started;
    events.push_back("started");
  }
  void BeginFailureText() override { events.push_back("failure text"); }
  void BuildEnded(RunOutcome outcome) override {
    events.push_back("ended " + ::testing::PrintToString(outcome));
  }
  void AddLine(const std::string& line) override {
    lines.push_back(line);
    if (events.empty() || events.back() != "line") events.push_back("line");
  }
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
    g_errorBoxes = &events_.boxes;
    SetErrorBoxHandler(&RecordErrorBox);
  }
  void TearDown() override {
    platform::SetCurrentFolder(savedFolder_);
    platform::SetInstallFolderForTesting(std::string());
    g_errorBoxes = nullptr;
  }

  RunOutcome Run(const fs::path& jar, const std::string& icon = std::string(),
                 bool build64 = false) {
    return RunGeneration(project_, RunRequest{jar.string(), icon, build64, {}}, events_);
  }

  fs::path folder_;
  std::string savedFolder_;
  Project project_;
  RecordingEvents events_;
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

TEST_F(GenerationRunTest, UnreadableJarShowsTheFileReadBoxAndNothingElse) {
  fs::path jar = folder_ / "100%s broken.jar";
  WriteFile(jar, "this is no zip archive");

  EXPECT_EQ(Run(jar), RunOutcome::Unreadable);

  ASSERT_EQ(events_.boxes.size(), 1u);
  EXPECT_EQ(events_.boxes[0], "Unable to read from file: " + jar.string() +
                                  "\nPlease check that the path is correct, and the file is not "
                                  "locked or corrupted.");
  EXPECT_EQ(events_.events, std::vector<std::string>{});  // through the error box handler
  EXPECT_EQ(platform::CurrentFolder(), savedFolder_);
}

TEST_F(GenerationRunTest, JarWithoutMainClassStopsWithTheParseText) {
  fs::path jar = MakeJar(folder_, "library.jar", "");

  EXPECT_EQ(Run(jar), RunOutcome::NotExecutable);

  EXPECT_EQ(events_.boxes, std::vector<std::string>{"Unable to parse executable JAR file."});
  EXPECT_EQ(events_.events, std::vector<std::string>{"stopped"});
  EXPECT_EQ(platform::CurrentFolder(), savedFolder_);
}

TEST_F(GenerationRunTest, SuccessfulRunBuildsTheLauncherBetweenItsStartAndEnd) {
  fs::path jar = MakeJar(folder_, "my.app.jar", "org.example.Main", "lib/a.jar lib/b.jar");

  ASSERT_EQ(Run(jar), RunOutcome::Succeeded) << ::testing::PrintToString(events_.lines);

  EXPECT_EQ(project_.TargetExe, "my.app.exe");
  EXPECT_EQ(project_.TargetExe64, "");
  EXPECT_EQ(project_.AppIcon, "");
  EXPECT_EQ(project_.AppClass, "org.example.Main");
  EXPECT_EQ(platform::CurrentFolder(), folder_.string());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "my.app.exe"));
  EXPECT_EQ(events_.targets.exe32, (folder_ / "my.app.exe").string());
  EXPECT_EQ(events_.targets.exe64, "");
  EXPECT_FALSE(events_.lines.empty());
  // The generator's lines come between the start and the end.
  EXPECT_EQ(events_.events, (std::vector<std::string>{"started", "line", "ended Succeeded"}));
  EXPECT_TRUE(events_.boxes.empty());
}

TEST_F(GenerationRunTest, FailedGenerationEndsWithTheFailureText) {
  fs::path jar = MakeJar(folder_, "app.jar", "Main");
  // A file the resource compiler cannot read as an icon: only the build itself finds that out.
  std::string icon = (folder_ / "text.ico").string();
  WriteFile(icon, "This is plain text and no icon at all.\n");

  EXPECT_EQ(Run(jar, icon), RunOutcome::Failed);

  EXPECT_EQ(project_.AppIcon, icon);
  ASSERT_GE(events_.lines.size(), 3u);
  EXPECT_NE(
      std::find(events_.lines.begin(), events_.lines.end(), "Unable to read from file: " + icon),
      events_.lines.end())
      << ::testing::PrintToString(events_.lines);
  EXPECT_EQ(events_.lines.back(), "Project generation failed.");
  std::vector<std::string> ending(events_.events.end() - 3, events_.events.end());
  EXPECT_EQ(ending, (std::vector<std::string>{"failure text", "line", "ended Failed"}));
  EXPECT_EQ(events_.events.front(), "started");
  EXPECT_FALSE(fs::exists(folder_ / "app.exe"));
  EXPECT_TRUE(events_.boxes.empty());
}

// A file the build would read that is missing or is no file, or a launcher that would replace
// an input, stops the run before anything is built: no build starts.
TEST_F(GenerationRunTest, ARefusedFileStopsTheRunBeforeAnythingIsBuilt) {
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
    events_ = RecordingEvents();
    EXPECT_EQ(Run(jar, c.icon), RunOutcome::Refused) << c.icon;
    ASSERT_EQ(events_.boxes.size(), 1u) << c.icon;
    EXPECT_EQ(events_.boxes[0].rfind(c.box, 0), 0u) << events_.boxes[0];
    EXPECT_EQ(events_.events, std::vector<std::string>{"stopped"}) << c.icon;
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

TEST_F(GenerationRunTest, SecondRunKeepsNothingOfTheFirst) {
  fs::path first = MakeJar(folder_, "first.jar", "First", "dep.jar");
  std::string icon = StagedIcon();
  ASSERT_FALSE(icon.empty());
  ASSERT_EQ(Run(first, icon, /*build64=*/true), RunOutcome::Succeeded)
      << ::testing::PrintToString(events_.lines);
  EXPECT_EQ(project_.TargetExe64, "first-x64.exe");
  EXPECT_EQ(events_.targets.exe64, (folder_ / "first-x64.exe").string());
  EXPECT_TRUE(fs::is_regular_file(folder_ / "first-x64.exe"));

  fs::create_directories(folder_ / "other");
  fs::path second = MakeJar(folder_ / "other", "second.jar", "Second");
  events_ = RecordingEvents();
  ASSERT_EQ(Run(second), RunOutcome::Succeeded) << ::testing::PrintToString(events_.lines);

  EXPECT_EQ(project_.TargetExe, "second.exe");
  EXPECT_EQ(project_.TargetExe64, "");
  EXPECT_EQ(project_.AppIcon, "");
  EXPECT_EQ(project_.Classpath.find("dep.jar"), std::string::npos) << project_.Classpath;
  EXPECT_EQ(project_.AppClass, "Second");
  EXPECT_EQ(platform::CurrentFolder(), (folder_ / "other").string());
  EXPECT_EQ(events_.targets.exe32, (folder_ / "other" / "second.exe").string());
  EXPECT_EQ(events_.targets.exe64, "");
}

}  // namespace
