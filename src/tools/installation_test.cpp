// The staged installation is whole: copied to another folder, or started through a symbolic link
// to its program, ostrelc builds both launchers with the tools beside it and nothing else.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    result.output.append(buffer.data(), n);
  }
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

/// Copies the staged installation, by hard links where the file system allows it (the copy then
/// costs nothing), else file by file, leaving out the file leftOut names (when not empty).
/// Symbolic links are not followed: a copy holds real files.
void CopyInstallation(const fs::path& to, const fs::path& leftOut) {
  const fs::path from = OSTREL_STAGE_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    fs::path relative = fs::relative(entry.path(), from);
    if (relative == leftOut) continue;
    fs::path target = to / relative;
    if (entry.is_directory()) {
      fs::create_directories(target);
      continue;
    }
    std::error_code linkFailed;
    fs::create_hard_link(entry.path(), target, linkFailed);
    if (linkFailed) fs::copy_file(entry.path(), target);
  }
}

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "app");
    fs::copy_file(fs::path(OSTREL_SOURCE_DIR) / "examples/hello/hello.jar",
                  root_ / "app" / "hello.jar");
  }

  testing_support::ScratchFolder scratch_;
  const fs::path root_ = scratch_.path();
};

struct PlaceCase {
  const char* name;
  bool throughLink;     // started through a symbolic link in another folder
  const char* leftOut;  // a file of the installation the copy lacks, or ""
  bool succeeds;
};

TEST_F(InstallationTest, WorksWhereverItIsCopied) {
  const PlaceCase cases[] = {
      {"copied elsewhere", false, "", true},
      {"through a symbolic link", true, "", true},
      // Without its own preprocessor the copy fails: the tools are taken from the copy itself.
      {"copy without w64/cpp.exe", false, "w64/cpp.exe", false},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path copy = root_ / "elsewhere" / "Ostrel Tools";
    std::error_code ignored;
    fs::remove_all(root_ / "elsewhere", ignored);
    fs::remove_all(root_ / "bin", ignored);
    fs::remove(root_ / "app" / "hello.exe", ignored);
    fs::remove(root_ / "app" / "hello-x64.exe", ignored);
    CopyInstallation(copy, c.leftOut);

    fs::path program = copy / "ostrelc";
    if (c.throughLink) {
      fs::create_directories(root_ / "bin");
      fs::create_symlink(program, root_ / "bin" / "ostrelc");
      program = root_ / "bin" / "ostrelc";
    }
    CommandResult result =
        RunCommand("cd " + Quoted(root_) + " && " + Quoted(program) + " build app/hello.jar --x64");
    if (!c.succeeds) {
      EXPECT_NE(result.exitCode, 0) << result.output;
      EXPECT_NE(result.output.find("Project generation failed."), std::string::npos)
          << result.output;
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* exe : {"hello.exe", "hello-x64.exe"}) {
      fs::path built = root_ / "app" / exe;
      ASSERT_TRUE(fs::exists(built)) << exe << "\n" << result.output;
      CommandResult headers = RunCommand("x86_64-w64-mingw32-objdump -p " + Quoted(built));
      EXPECT_NE(headers.output.find("(Windows GUI)"), std::string::npos) << headers.output;
    }
  }
}

}  // namespace
