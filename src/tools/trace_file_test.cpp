/*
 * Checks TraceFile through the stored setting: the fixture points XDG_CONFIG_HOME at a scratch
 * folder, and Configure writes the settings file there. The name is looked up in TraceFile's
 * constructor, so Configure has to come first. The tests let every TraceFile go out of scope
 * before they look at the disk.
 */
#include "tools/trace_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/scratch_folder.h"

namespace {

using testing_support::EnvironmentGuard;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;

class TraceFileTest : public ::testing::Test {
 protected:
  TraceFileTest() : xdg_("XDG_CONFIG_HOME", config_.path().c_str()) {}
  void Configure(const std::string& traceFile) {
    config_.Write("Tarnwick/Korvane.conf", "[General]\nTraceFile=" + traceFile + "\n");
  }
  // Must stay declared before xdg_: members are initialised in declaration order, and xdg_ takes
  // this folder's path.
  ScratchFolder config_;
  EnvironmentGuard xdg_;
  ScratchFolder work_;
};

TEST_F(TraceFileTest, EmptiesTheFileAndWritesEachRunUnchanged) {
  std::string trace = work_.Write("trace.txt", "an earlier run's lines\n");
  Configure(trace);
  {
    TraceFile file;
    ASSERT_TRUE(file.IsOpen());
    file.WriteRun(nullptr, "windres.exe --preprocessor=cpp.exe \"a.rc\" \"a.o\"", "");
    // The output's own line end is kept and WriteRun adds one more, hence the blank line expected
    // after "50%n".
    file.WriteRun("/opt/ostrel/w32/ld.exe", "-o \"100%s %d.exe\"", "line 1\nwarning: 50%n\n");
    // The explicit length 4 carries the zero byte; without it the string would end after "a".
    file.WriteRun("unzip.exe", "-p", std::string("a\0b\n", 4));
  }
  EXPECT_EQ(ReadWholeFile(trace),
            "cmd: [] windres.exe --preprocessor=cpp.exe \"a.rc\" \"a.o\"\n"
            "out: \n"
            "cmd: [/opt/ostrel/w32/ld.exe] -o \"100%s %d.exe\"\n"
            "out: line 1\nwarning: 50%n\n\n"
            "cmd: [unzip.exe] -p\n"
            "out: a" +
                std::string(1, '\0') + "b\n\n");
}

TEST_F(TraceFileTest, IsAbsentWithoutSettingOrWhenTheFileCannotBeOpened) {
  {
    TraceFile file;  // no settings file at all
    EXPECT_FALSE(file.IsOpen());
    file.WriteRun("tool", "args", "output");
  }
  // The parent folder does not exist, and opening the trace must not create it.
  Configure(work_.Path("missing folder/trace.txt"));
  {
    TraceFile file;
    EXPECT_FALSE(file.IsOpen());
    file.WriteRun("tool", "args", "output");
  }
  EXPECT_FALSE(std::filesystem::exists(work_.Path("missing folder")));
  EXPECT_TRUE(work_.List().empty());
}

TEST_F(TraceFileTest, EachOpeningStartsAnew) {
  std::string trace = work_.Path("trace.txt");
  Configure(trace);
  {
    TraceFile first;
    first.WriteRun("a", "first", "1");
  }
  {
    // Reopening under the same setting empties the file, so the first run's lines are gone.
    TraceFile second;
    second.WriteRun("b", "second", "2");
  }
  EXPECT_EQ(ReadWholeFile(trace), "cmd: [b] second\nout: 2\n");
}

}  // namespace
