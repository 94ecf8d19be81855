// Where the application's standard output and error go.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

// Where the application's standard output and error go.
TEST_F(LauncherScenario, ConsoleLauncherRedirection) {
  Home(app_ / "jre", "17");
  struct Case {
    const char* out_type;
    const char* err_type;
    const char* err_file;
    const char* append;
    std::string file_out, file_err, console_out, console_err;
  };
  WriteWholeFile(app_ / "out.log", "before\n");
  for (const Case& c : std::vector<Case>{
           {"2", "2", "err.log", "0", "", "", "out line\n", "err line\n"},
           {"1", "0", "err.log", "0", "out line\n", "", "", ""},
           {"1", "1", "out.log", "1", "out line\nerr line\n", "out line\nerr line\n", "", ""},
           {"1", "1", "out.log", "0", "out line\nerr line\n", "out line\nerr line\n", "", ""},
       }) {
    config_[CFG_STDOUT_TYPE] = c.out_type;
    config_[CFG_STDERR_TYPE] = c.err_type;
    config_[CFG_STDOUT_FILE] = "out.log";
    config_[CFG_STDERR_FILE] = c.err_file;
    config_[CFG_STDOUT_APPEND] = c.append;
    fs::remove(app_ / "err.log");
    if (std::string(c.append) == "1") WriteWholeFile(app_ / "out.log", "before\n");
    Outcome run = Run(Build(), "", "OSTREL_FAKE_JVM_PRINT=1");
    SCOPED_TRACE(std::string(c.out_type) + c.err_type + c.err_file + c.append);
    EXPECT_EQ(run.code, 0) << run.log;
    EXPECT_EQ(run.out, c.console_out);
    EXPECT_EQ(run.err, c.console_err);
    std::string expected_out = (std::string(c.append) == "1" ? "before\n" : "") + c.file_out;
    if (std::string(c.out_type) == "1") {
      EXPECT_EQ(ReadWholeFile(app_ / "out.log"), expected_out);
    }
    if (std::string(c.err_type) == "1" && std::string(c.err_file) == "err.log") {
      EXPECT_EQ(ReadWholeFile(app_ / "err.log"), c.file_err);
    }
  }
}

// Makes a folder unwritable for the duration of a test. The tests run as root, which the
// read-only attribute does not stop, so the folder is made immutable (chattr +i) instead: then
// no file can be created in it by anyone, as in Program Files for a normal user.
class Unwritable {
 public:
  explicit Unwritable(fs::path folder) : folder_(std::move(folder)) {
    made_ = Shell("chattr +i " + ShellQuote(folder_.string())) == 0;
  }
  ~Unwritable() { Shell("chattr -i " + ShellQuote(folder_.string())); }
  bool Made() const { return made_; }

 private:
  fs::path folder_;
  bool made_ = false;
};

TEST_F(LauncherScenario, AutomaticOutputMovesToTheUserFolderWhenTheLaunchersIsNotWritable) {
  Home(app_ / "jre", "17");
  fs::path user = UserFolder();
  ASSERT_FALSE(user.empty());
  fs::remove_all(user);
  config_[CFG_STDOUT_TYPE] = "1";
  fs::rename(Build(), app_ / "explicit.exe");
  config_[CFG_STDOUT_TYPE] = "2";
  fs::path exe = Build(/*console=*/false);
  Unwritable locked(app_);
  ASSERT_TRUE(locked.Made()) << "chattr +i failed: the test needs an ext2/3/4 file system and "
                                "CAP_LINUX_IMMUTABLE to make a folder unwritable";
  ASSERT_FALSE(Shell("touch " + ShellQuote((app_ / "probe").string()) + " 2>/dev/null") == 0);

  Outcome run = RunStarted(exe, "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Recorded("main")) << run.record;
  EXPECT_FALSE(fs::exists(app_ / "stdout.log"));
  EXPECT_EQ(ReadWholeFile(user / "stdout.log"), "out line\n") << run.log;
  EXPECT_EQ(ReadWholeFile(user / "stderr.log"), "err line\n") << run.log;

  // No per-user folder either (a file stands in its place): the output is discarded and the
  // application still starts.
  fs::remove_all(user);
  WriteWholeFile(user, "not a folder");
  Outcome nowhere = RunStarted(exe, "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(nowhere.code, 0) << nowhere.log;
  EXPECT_TRUE(nowhere.Logged("output stdout discard")) << nowhere.log;
  EXPECT_TRUE(nowhere.Logged("output stderr discard")) << nowhere.log;
  EXPECT_TRUE(nowhere.Recorded("main"));
  fs::remove(user);

  // Only an explicit file may stop the start, and its message gives the system's reason.
  Outcome explicit_file = Run(app_ / "explicit.exe");
  EXPECT_EQ(explicit_file.code, 203) << explicit_file.log;
  EXPECT_TRUE(explicit_file.Logged("failure text Error writing to file/directory: " +
                                   WinPath(app_ / "stdout.log")))
      << explicit_file.log;
  size_t details = explicit_file.log.find("failure details ");
  ASSERT_NE(details, std::string::npos) << explicit_file.log;
  EXPECT_NE(explicit_file.log[details + 16], '\n') << "no system text";
}

TEST_F(LauncherScenario, WindowedLauncherStartedFromAConsoleWritesToIt) {
  Home(app_ / "jre", "17");
  fs::path exe = Build(/*console=*/false);
  // A terminal gives wine's cmd a console; the windowed launcher it starts writes there.
  fs::path typescript = dir_ / "typescript";
  std::string command = WineEnvironment() + "OSTREL_FAKE_JVM_PRINT=1 OSTREL_LAUNCHER_LOG=" +
                        ShellQuote(WinPath(dir_ / "launcher.log")) + " " OSTREL_WINE " " +
                        ShellQuote(WineProgram("cmd")) + " /c " + ShellQuote(WinPath(exe));
  ASSERT_EQ(Shell("script -qec " + ShellQuote(command) + " " + ShellQuote(typescript.string()) +
                  " </dev/null >/dev/null 2>&1"),
            0);
  std::string log = ReadWholeFile(dir_ / "launcher.log");
  std::string screen = ReadWholeFile(typescript);
  EXPECT_NE(screen.find("out line"), std::string::npos) << screen << log;
  EXPECT_NE(screen.find("err line"), std::string::npos) << screen << log;
  EXPECT_FALSE(fs::exists(app_ / "stdout.log"));
  EXPECT_FALSE(fs::exists(app_ / "stderr.log"));
}

// One file for both streams, named two ways: through \\?\ and through a hard link. It is opened
// once, so neither stream truncates or overwrites the other's lines.
TEST_F(LauncherScenario, OneOutputFileNamedTwoWaysIsOpenedOnce) {
  Home(app_ / "jre", "17");
  WriteWholeFile(app_ / "out.log", "before\n");
  fs::create_hard_link(app_ / "out.log", app_ / "same.log");
  config_[CFG_STDOUT_TYPE] = config_[CFG_STDERR_TYPE] = "1";
  config_[CFG_STDOUT_FILE] = "out.log";
  for (const std::string& other :
       {"\\\\?\\" + WinPath(app_ / "out.log"), std::string("same.log")}) {
    SCOPED_TRACE(other);
    config_[CFG_STDERR_FILE] = other;
    Outcome run = Run(Build(), "", "OSTREL_FAKE_JVM_PRINT=1");
    EXPECT_EQ(run.code, 0) << run.log;
    EXPECT_EQ(ReadWholeFile(app_ / "out.log"), "out line\nerr line\n");
  }
}

// Numbers beyond 32 bits take the documented default instead of wrapping round to 0 or 1.
TEST_F(LauncherScenario, OverflowingNumbersTakeTheDefault) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK lib"}}));
  config_[CFG_EXTRACT_JARS_LOCAL] = "4294967296";                      // would be 0: the app folder
  config_[CFG_STDOUT_TYPE] = config_[CFG_STDERR_TYPE] = "4294967297";  // would be 1: a file
  Outcome run = Run(Build(), "", "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(ExtractionFolder(run).rfind("C:\\users\\", 0), 0u) << run.log;
  EXPECT_FALSE(fs::exists(app_ / "lib.jar"));
  EXPECT_EQ(run.out, "out line\n");
  EXPECT_EQ(run.err, "err line\n");
  EXPECT_FALSE(fs::exists(app_ / "stdout.log"));
}

}  // namespace
}  // namespace scenarios
