// ostrelc build as a user runs it: the staged program in a child process, real JARs, real tools.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

class BuildCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(OSTREL_BINARY_DIR) / "test-work" / "build_command" / info->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "jars");
  }

  // Runs ostrelc in folder_ with the arguments as given (already quoted for the shell).
  Result Ostrelc(const std::string& arguments) {
    std::string command = "cd '" + folder_.string() + "' && '" OSTREL_STAGE_DIR "ostrelc' " +
                          arguments + " >stdout.txt 2>stderr.txt";
    int status = std::system(command.c_str());
    Result result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWholeFile(folder_ / "stdout.txt");
    result.err = ReadWholeFile(folder_ / "stderr.txt");
    return result;
  }

  // A JAR in folder_/jars made by the JDK's jar tool; mainClass empty leaves Main-Class out.
  void MakeJar(const std::string& name, const std::string& mainClass) {
    fs::path content = folder_ / "content";
    fs::create_directories(content);
    WriteWholeFile(content / "readme.txt", "content\n");
    WriteWholeFile(folder_ / "manifest.mf",
                   mainClass.empty() ? "" : "Main-Class: " + mainClass + "\n");
    std::string command = "cd '" + folder_.string() + "' && jar cfm 'jars/" + name +
                          "' manifest.mf -C content . 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  fs::path folder_;
};

TEST_F(BuildCommandTest, BuildsBothLaunchersBesideTheJarFromRelativeNames) {
  MakeJar("tool.v2.jar", "org.example.Tool");

  Result r = Ostrelc("build jars/tool.v2.jar --x64");

  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out, "");
  EXPECT_TRUE(fs::is_regular_file(folder_ / "jars" / "tool.v2.exe"));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "jars" / "tool.v2-x64.exe"));
  EXPECT_FALSE(fs::exists(folder_ / "tool.v2.exe"));
}

TEST_F(BuildCommandTest, FailuresGoToStandardErrorWithANonZeroExit) {
  MakeJar("library.jar", "");
  MakeJar("app.jar", "Main");
  WriteWholeFile(folder_ / "jars" / "broken.jar", "no zip");
  const std::string advice =
      "Please check that the path is correct, and the file is not locked or corrupted.\n";
  const std::string jars = folder_.string() + "/jars/";

  struct Case {
    const char* arguments;
    std::string errorText;  // the end of standard error
  } cases[] = {
      {"build jars/library.jar", "Unable to parse executable JAR file.\n"},
      {"build jars/broken.jar", "Unable to read from file: " + jars + "broken.jar\n" + advice},
      // The icon is named relative to the starting folder, not the JAR's; a missing one is
      // refused before any tool runs.
      {"build jars/app.jar --icon no.ico",
       "command line: app.icon: no such file or folder: " + folder_.string() + "/no.ico\n"},
  };
  for (const Case& c : cases) {
    Result r = Ostrelc(c.arguments);
    EXPECT_NE(r.exitCode, 0) << c.arguments;
    ASSERT_GE(r.err.size(), c.errorText.size()) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.errorText.size()), c.errorText) << c.arguments;
    EXPECT_EQ(r.out.find("Project generation failed."), std::string::npos) << c.arguments;
  }
  EXPECT_FALSE(fs::exists(folder_ / "jars" / "app.exe"));
}

}  // namespace
