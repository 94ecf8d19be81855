// Compile and link through the real staged toolchains: command lines and trace lines, the built
// executables read back with objdump and windres, and every way a damaged toolchain fails.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"
#include "project/project.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "tools/link_arguments.h"

namespace fs = std::filesystem;

namespace {

using testing_support::CommandOutput;
using testing_support::EnvironmentGuard;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

const std::string kStage = OSTREL_STAGE_DIR;

/// A private folder with a trace file configured, the process inside a work folder of its own,
/// and the generator pointed at an installation (the staged one unless a test stages another).
class CompileLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "config" / "Tarnwick");
    fs::create_directories(root_ / "work");
    trace_ = root_ / "trace.txt";
    WriteWholeFile(root_ / "config" / "Tarnwick" / "Korvane.conf",
                   "[General]\nTraceFile=" + trace_.string() + "\n");
    config_env_ = std::make_unique<EnvironmentGuard>("XDG_CONFIG_HOME", (root_ / "config").c_str());
    saved_folder_ = fs::current_path();
    fs::current_path(root_ / "work");
    platform::SetInstallFolderForTesting(kStage);
    script_ = (root_ / "app.rc").string();
    object_ = (root_ / "app.o").string();
  }

  void TearDown() override {
    platform::SetInstallFolderForTesting("");
    fs::current_path(saved_folder_);
    config_env_.reset();
  }

  /// A small script: the default icon and one configuration string with non-ASCII letters.
  void WriteScript(const std::string& iconPath) {
    WriteWholeFile(script_, "LANGUAGE 0,0\n1 ICON \"" + iconPath +
                                "\"\nSTRINGTABLE\nBEGIN\n1012, \"Grüße Жук\"\nEND\n");
  }

  /// A copy of the staged installation made of links to its files, with the named files of the
  /// toolchain folder left out or replaced by the given text.
  std::string StageDamagedCopy(const std::string& toolchain,
                               const std::vector<std::pair<std::string, std::string>>& changes,
                               const std::string& folderName = "install") {
    fs::path copy = root_ / folderName;
    fs::create_directories(copy);
    fs::create_symlink(fs::path(kStage) / "res", copy / "res");
    fs::create_symlink(fs::path(kStage) / "lib", copy / "lib");
    for (const char* folder : {"w32", "w64"}) {
      fs::create_directories(copy / folder);
      for (const auto& entry : fs::directory_iterator(fs::path(kStage) / folder)) {
        fs::create_symlink(entry.path(), copy / folder / entry.path().filename());
      }
    }
    for (const auto& [name, replacement] : changes) {
      fs::path file = copy / toolchain / name;
      fs::remove(file);
      if (!replacement.empty()) {
        WriteWholeFile(file, replacement);
        fs::permissions(file, fs::perms::owner_all);
      }
    }
    std::string folder = copy.string() + "/";
    platform::SetInstallFolderForTesting(folder);
    return folder;
  }

  testing_support::ScratchFolder scratch_;
  const fs::path root_ = scratch_.path();
  fs::path trace_;
  fs::path saved_folder_;
  std::string script_;
  std::string object_;
  std::unique_ptr<EnvironmentGuard> config_env_;
};

struct BuildCase {
  const char* toolchain;
  int32_t applicationType;
  const char* magic;      // objdump -p: the optional header's magic
  const char* subsystem;  // objdump -p: the subsystem
};

const BuildCase kBuildCases[] = {
    {"w32", 1, "010b\t(PE32)", "(Windows GUI)"},
    {"w32", 0, "010b\t(PE32)", "(Windows CUI)"},
    {"w64", 1, "020b\t(PE32+)", "(Windows GUI)"},
    {"w64", 0, "020b\t(PE32+)", "(Windows CUI)"},
};

// Both toolchains, windowed and console: the exact command lines in the trace, the kind of
// executable built, and a non-ASCII text of the script arriving unchanged as UTF-16.
TEST_F(CompileLinkTest, BuildsEachToolchainAndApplicationType) {
  WriteScript(kStage + "res/icon.ico");
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(std::string(c.toolchain) + " ApplicationType " +
                 std::to_string(c.applicationType));
    Project project;
    project.ApplicationType = c.applicationType;
    fs::remove(root_ / "work" / "app.exe");

    // A bare target stays bare (no project file) and lands in the caller's current folder.
    ASSERT_NO_THROW(project.CompileAndLink(c.toolchain, script_, object_, "app.exe"));
    EXPECT_EQ(fs::current_path(), root_ / "work");
    ASSERT_TRUE(fs::exists(root_ / "work" / "app.exe"));

    const std::string folder = kStage + c.toolchain;
    const std::string target = (root_ / "work" / "app.exe").string();
    // The resource compiler runs in the script's folder on bare names, with the toolchain's
    // preprocessor by its full path; the link goes to an ASCII name in the script's folder, is
    // copied to a unique name beside the target and renamed over it after.
    const std::string windres = "windres.exe \"--preprocessor=" + folder +
                                "/cpp.exe\" --use-temp-file --codepage=65001 \"app.rc\" \"app.o\"";
    std::string trace = ReadWholeFile(trace_);
    const std::string linked = (root_ / "launcher.exe").string();
    for (const auto& entry : fs::directory_iterator(root_ / "work")) {
      EXPECT_EQ(entry.path().filename().string(), "app.exe");
    }
    const std::string windresRun = "cmd: [" + folder + "/windres.exe] " + windres + "\nout: \n";
    const std::string ldRun = "cmd: [" + folder + "/ld.exe] ";
    ASSERT_EQ(trace.substr(0, windresRun.size() + ldRun.size()), windresRun + ldRun) << trace;
    ASSERT_EQ(trace.substr(trace.size() - 7), "\nout: \n") << trace;
    // The link line reads back, by the start-up code's rules, as the one link line of a launcher.
    const std::string link = trace.substr(windresRun.size() + ldRun.size(),
                                          trace.size() - 7 - windresRun.size() - ldRun.size());
    std::vector<std::string> args = platform::SplitCommandLine("ld.exe " + link);
    args.erase(args.begin());
    EXPECT_EQ(args,
              LinkArguments(LinkRequest{
                  .toolFolder = folder,
                  .output = linked,
                  .objects = {object_},
                  .entry = c.applicationType != 0 ? LinkEntry::Windowed : LinkEntry::Console}))
        << link;
    // The resource compiler's temporary files went to the script's folder, and were removed.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root_)) {
      left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"app.o", "app.rc", "config", "trace.txt", "work"}));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);

    std::string headers = CommandOutput("x86_64-w64-mingw32-objdump -p " + target);
    EXPECT_NE(headers.find(std::string("Magic\t\t\t") + c.magic), std::string::npos) << headers;
    EXPECT_NE(headers.find(c.subsystem), std::string::npos) << headers;

    std::string resources = CommandOutput("x86_64-w64-mingw32-windres -i " + target + " -O rc");
    EXPECT_NE(resources.find("1012, L\"Gr\\374\\337e \\x0416\\x0443\\x043a\""), std::string::npos)
        << resources;
    EXPECT_NE(resources.find("Type: icon"), std::string::npos) << resources;
  }
}

TEST_F(CompileLinkTest, NoTraceFileConfiguredWritesNone) {
  WriteScript(kStage + "res/icon.ico");
  EnvironmentGuard emptyConfig("XDG_CONFIG_HOME", (root_ / "no-config").c_str());
  Project project;
  ASSERT_NO_THROW(project.CompileAndLink("w64", script_, object_, "app.exe"));
  EXPECT_TRUE(fs::exists(root_ / "work" / "app.exe"));
  EXPECT_FALSE(fs::exists(trace_));
}

struct DamageCase {
  const char* name;
  const char* toolchain;
  std::vector<std::pair<std::string, std::string>> changes;
  bool brokenScript;     // the script names an icon that does not exist
  int32_t kind;          // the exception's kind
  std::string expected;  // message or file name; "{install}" stands for the damaged copy
  int traceRuns;         // tool runs the trace file holds afterwards
  bool objectWritten;    // the resource compiler's object file exists afterwards
};

// A damaged toolchain is reported by the exact texts, the caller's folder is restored and the
// trace holds the runs made so far. Real tools fail here: the real resource compiler given a
// script whose icon is missing, and the real linker missing its runtime library.
TEST_F(CompileLinkTest, DamagedToolchainFailsWithItsText) {
  const std::vector<DamageCase> cases = {
      {"windres missing",
       "w32",
       {{"windres.exe", ""}},
       false,
       3,
       "Unable to create required process: {install}w32/windres.exe",
       0,
       false},
      {"ld missing",
       "w64",
       {{"ld.exe", ""}},
       false,
       3,
       "Unable to create required process: {install}w64/ld.exe",
       1,
       true},
      {"resource compiler fails", "w32", {}, true, 2, "{target}", 1, false},
      {"linker fails", "w64", {{"libruntime.a", ""}}, false, 2, "{target}", 2, true},
      {"ld not a program", "w32", {{"ld.exe", "not a program\n"}}, false, 2, "{target}", 2, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(root_ / "install", ignored);
    fs::remove(object_, ignored);
    fs::remove(trace_, ignored);
    std::string install = StageDamagedCopy(c.toolchain, c.changes);
    WriteScript(c.brokenScript ? (root_ / "missing.ico").string() : kStage + "res/icon.ico");

    Project project;
    bool thrown = false;
    try {
      project.CompileAndLink(c.toolchain, script_, object_, "app.exe");
    } catch (const CppException& e) {
      thrown = true;
      ASSERT_EQ(e.kind, c.kind);
      std::string expected = c.expected;
      if (size_t at = expected.find("{install}"); at != std::string::npos) {
        expected.replace(at, 9, install);
      }
      if (e.kind == 3) {
        EXPECT_EQ(static_cast<const RuntimeException&>(e).message, expected);
      } else {
        // The launcher that could not be made, by its full path, and the tool's last words.
        EXPECT_EQ(static_cast<const FileWriteException&>(e).fileName,
                  (root_ / "work" / "app.exe").string());
        EXPECT_NE(e.detail, "");
        EXPECT_NE(ReadWholeFile(trace_).find(e.detail), std::string::npos) << e.detail;
      }
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(fs::current_path(), root_ / "work");
    EXPECT_FALSE(fs::exists(root_ / "work" / "app.exe"));
    EXPECT_EQ(fs::exists(object_), c.objectWritten);
    EXPECT_TRUE(fs::is_empty(root_ / "work")) << "a temporary link output was left";
    std::string trace = ReadWholeFile(trace_);
    size_t runs = 0;
    for (size_t at = trace.find("cmd: ["); at != std::string::npos;
         at = trace.find("cmd: [", at + 1)) {
      ++runs;
    }
    EXPECT_EQ(runs, static_cast<size_t>(c.traceRuns)) << trace;
  }
}

// The linker's own messages reach the trace file unchanged, percent signs included, and its last
// lines reach the failure.
TEST_F(CompileLinkTest, ToolOutputGoesToTheTraceUnchanged) {
  WriteScript(kStage + "res/icon.ico");
  std::string install = StageDamagedCopy("w64", {{"w.o", "not an object\n"}}, "100%s");
  Project project;
  try {
    project.CompileAndLink("w64", script_, object_, "app.exe");
    FAIL() << "the link succeeded";
  } catch (const FileWriteException& e) {
    EXPECT_NE(e.detail.find(install + "w64/w.o"), std::string::npos) << e.detail;
  }
  std::string trace = ReadWholeFile(trace_);
  size_t out = trace.rfind("out: ");
  ASSERT_NE(out, std::string::npos) << trace;
  EXPECT_NE(trace.find("100%s/w64/w.o", out), std::string::npos) << trace;
}

// A target whose folder cannot be written to: the failure names the target by its full path and
// gives the system's reason; the tools leave nothing behind.
TEST_F(CompileLinkTest, UnwritableTargetFolderNamesTheTarget) {
  WriteScript(kStage + "res/icon.ico");
  WriteWholeFile(root_ / "work" / "file", "");
  Project project;
  try {
    project.CompileAndLink("w32", script_, object_, "sub/../file/app.exe");
    FAIL() << "the link succeeded";
  } catch (const FileWriteException& e) {
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.fileName, (root_ / "work" / "file" / "app.exe").string());
    EXPECT_EQ(e.detail, "Not a directory");
  }
  EXPECT_EQ(fs::current_path(), root_ / "work");
}

}  // namespace
