#include "tools/run_tool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"
#include "testing/scratch_folder.h"

namespace {

using namespace std::string_literals;
using testing_support::CurrentFolderGuard;
using testing_support::EnvironmentGuard;
using testing_support::ScratchFolder;

// Runs a shell script through /bin/sh, the application given by full path and the command line
// beginning with the name the shell sees as its own.
int32_t RunShell(const std::string& script, std::string& output, const char* workFolder = nullptr) {
  std::string escaped;
  for (char c : script) {
    if (c == '"') escaped += '"';  // a doubled quote inside quotes is one quote
    escaped += c;
  }
  return RunTool("/bin/sh", "sh -c \"" + escaped + "\"", workFolder, output);
}

struct ExitCase {
  const char* script;
  int32_t code;
  std::string output;
};

TEST(RunTool, ReturnsTheExitCodeAndCollectsBothStreamsInOrder) {
  const ExitCase cases[] = {
      {"exit 0", 0, ""},
      {"exit 3", 3, ""},
      {"exit 255", 255, ""},
      {"echo out; echo err >&2; echo out2; exit 1", 1, "out\nerr\nout2\n"},
      {"echo only error >&2", 0, "only error\n"},
      {"printf '%s' '100%s %d \\\\ \"q\"'", 0, "100%s %d \\\\ \"q\""},
      {"printf 'no line end'", 0, "no line end"},
      // Zero bytes are kept with everything around them.
      {"printf 'ab\\000cd'", 0, "ab\0cd"s},
      // Nobody waits for standard input: it is empty.
      {"cat; echo done", 0, "done\n"},
      // The child closes its output and goes on: its end is still noticed.
      {"exec >&- 2>&-; sleep 0.3; exit 4", 4, ""},
      // Ended by a signal: 128 and the signal number.
      {"kill -9 $$", 137, ""},
  };
  for (const ExitCase& c : cases) {
    std::string output;
    EXPECT_EQ(RunShell(c.script, output), c.code) << c.script;
    EXPECT_EQ(output, c.output) << c.script;
  }
}

// A limit keeps what came first and stops waiting for a tool that writes on and on; output up to
// the limit is collected as without one.
TEST(RunTool, CollectsNoMoreThanTheLimit) {
  struct Case {
    const char* script;
    size_t limit;
    int32_t code;
    std::string start;  // what the collected output begins with
  };
  const Case cases[] = {
      {"printf 0123456789; exit 3", 10, 3, "0123456789"},
      {"printf 'a\\000b'; exit 0", 3, 0, "a\0b"s},
      {"printf 0123456789A; exit 3", 10, kToolOutputTooLarge, "0123456789"},
      // Far more than one read, from a tool that never stops by itself.
      {"yes 0123456789abcdef", 100000, kToolOutputTooLarge, "0123456789abcdef\n0123456789abcdef\n"},
  };
  for (const Case& c : cases) {
    std::string output = "kept\n";
    EXPECT_EQ(
        RunTool("/bin/sh", std::string("sh -c \"") + c.script + "\"", nullptr, output, c.limit),
        c.code)
        << c.script;
    EXPECT_EQ(output.rfind("kept\n" + c.start, 0), 0u) << c.script;
    if (c.code == kToolOutputTooLarge) {
      EXPECT_EQ(output.substr(5 + c.limit),
                "ERROR: Output larger than " + std::to_string(c.limit) + " bytes.\n")
          << c.script;
    } else {
      EXPECT_EQ(output, "kept\n" + c.start) << c.script;
    }
  }
}

TEST(RunTool, AppendsToTheCallersText) {
  std::string output = "before\n";
  EXPECT_EQ(RunShell("echo after", output), 0);
  EXPECT_EQ(output, "before\nafter\n");
}

TEST(RunTool, CollectsOutputLargerThanOneReadInOrder) {
  // Numbered lines, far more than one read and more than the pipe holds while the child runs.
  std::string output;
  ASSERT_EQ(RunShell("i=0; while [ $i -lt 40000 ]; do echo line$i; i=$((i+1)); done; echo end >&2",
                     output),
            0);
  std::string expected;
  for (int i = 0; i < 40000; ++i) expected += "line" + std::to_string(i) + "\n";
  expected += "end\n";
  EXPECT_EQ(output.size(), expected.size());
  EXPECT_TRUE(output == expected);
}

TEST(RunTool, ReportsAProgramThatCannotStart) {
  ScratchFolder scratch;
  std::string notExecutable = scratch.Write("plain.txt", "text\n");
  const char* applications[] = {"/nonexistent/folder/tool.exe", notExecutable.c_str(),
                                scratch.path().c_str()};
  for (const char* application : applications) {
    std::string output = "kept\n";
    EXPECT_EQ(RunTool(application, "-o -p x", nullptr, output), -1) << application;
    EXPECT_EQ(output, "kept\nERROR: Unable to create required process.\n") << application;
  }
  // Started by name: a name found nowhere, and an empty command line.
  for (const char* commandLine : {"no-such-tool-anywhere.exe --help", ""}) {
    std::string output;
    EXPECT_EQ(RunTool(nullptr, commandLine, nullptr, output), -1) << commandLine;
    EXPECT_EQ(output, "ERROR: Unable to create required process.\n") << commandLine;
  }
  // A working folder that does not exist.
  std::string output;
  EXPECT_EQ(RunShell("exit 0", output, "/nonexistent/folder"), -1);
  EXPECT_EQ(output, "ERROR: Unable to create required process.\n");
}

TEST(RunTool, ReportsAPipeThatCannotBeMade) {
  // No file descriptor left for the pipe: the limit is lowered to the lowest free descriptor.
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::string output;
  int32_t result = RunTool("/bin/true", "true", nullptr, output);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(output, "ERROR: Unable to create pipe for input.\n");
}

TEST(RunTool, GivesTheFirstWordAsTheProgramsOwnName) {
  // cat prints its own command line: each argument followed by a zero byte.
  struct Case {
    const char* commandLine;
    const char* ownName;
  };
  const Case cases[] = {
      {"-o /proc/self/cmdline", "-o"},
      {"\"my tool\" /proc/self/cmdline", "my tool"},
      {"C:\\w32\\unzip.exe /proc/self/cmdline", "C:\\w32\\unzip.exe"},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(RunTool("/bin/cat", c.commandLine, nullptr, output), 0) << c.commandLine;
    EXPECT_EQ(output, c.ownName + "\0/proc/self/cmdline\0"s) << c.commandLine;
  }
  // The remaining words reach the program as the Windows rules split them.
  std::string output;
  EXPECT_EQ(RunTool("/usr/bin/printf", "printf \"[%s]\" \"a b\" c\\\"d \"e\"\"f\" 100%d", nullptr,
                    output),
            0);
  EXPECT_EQ(output, "[a b][c\"d][e\"f][100%d]");
}

TEST(RunTool, FindsAProgramStartedByNameInTheInstallationCurrentFolderAndPath) {
  ScratchFolder scratch;
  auto script = [&](const std::string& name, const std::string& text) {
    std::string path = scratch.Write(name, "#!/bin/sh\necho " + text + "\n");
    chmod(path.c_str(), 0755);
  };
  script("install/both.exe", "from-installation");
  script("current/both.exe", "from-current");
  script("current/current-only.exe", "from-current");
  script("bin/both.exe", "from-path");
  script("bin/path-only.exe", "from-path");

  platform::SetInstallFolderForTesting(scratch.path() + "/install/");
  CurrentFolderGuard current(scratch.Path("current"));
  std::string path = scratch.Path("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  EnvironmentGuard pathVariable("PATH", path.c_str());
  const std::pair<const char*, const char*> cases[] = {
      {"both.exe", "from-installation\n"},
      {"current-only.exe", "from-current\n"},
      {"path-only.exe --flag", "from-path\n"},
  };
  for (const auto& [commandLine, expected] : cases) {
    std::string output;
    EXPECT_EQ(RunTool(nullptr, commandLine, nullptr, output), 0) << commandLine;
    EXPECT_EQ(output, expected) << commandLine;
  }
  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
}

TEST(RunTool, RunsInTheWorkingFolderWithItFirstOnPath) {
  ScratchFolder scratch;
  std::string folder = scratch.MakeFolder("work dir");
  std::string output;
  ASSERT_EQ(RunShell("pwd; echo \"$PATH\"", output, folder.c_str()), 0);
  EXPECT_EQ(output.substr(0, output.find('\n')), folder);
  EXPECT_EQ(output.substr(output.find('\n') + 1, folder.size() + 1), folder + ":");

  // Without a working folder the caller's current folder applies, and leads PATH.
  CurrentFolderGuard current(folder);
  output.clear();
  ASSERT_EQ(RunShell("pwd; echo \"$PATH\"", output), 0);
  EXPECT_EQ(output.substr(0, output.find('\n')), folder);
  EXPECT_EQ(output.substr(output.find('\n') + 1, folder.size() + 1), folder + ":");
}

// True once no process with that id runs (a zombie of ours counts as ended).
bool Ended(const std::string& pidText) {
  if (pidText.empty()) return false;
  std::string state = testing_support::ReadWholeFile("/proc/" + pidText + "/stat");
  size_t close = state.rfind(')');
  return state.empty() || (close != std::string::npos && state.substr(close + 2, 1) == "Z");
}

// The process id a script wrote to a file.
std::string PidIn(const std::string& file) {
  std::string text = testing_support::ReadWholeFile(file);
  return text.substr(0, text.find('\n'));
}

// A tool past its deadline is ended, named in the output, and the run goes on with -1.
TEST(RunTool, EndsAToolPastItsDeadlineAndNamesIt) {
  ScratchFolder scratch;
  std::string pidFile = scratch.Path("pid");
  SetToolDeadlineForTesting(300);
  std::string output;
  auto start = std::chrono::steady_clock::now();
  int32_t result = RunShell("echo started; echo $$ > '" + pidFile + "'; exec sleep 30", output);
  auto took = std::chrono::steady_clock::now() - start;
  SetToolDeadlineForTesting(0);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(output, "started\nERROR: sh did not end within 10 minutes and was stopped.\n");
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_TRUE(Ended(PidIn(pidFile)));
}

// An interrupt while a tool runs ends the tool and stops the run by RunInterrupted; a run begun
// after it starts nothing.
TEST(RunTool, AnInterruptEndsTheToolAndStopsTheRun) {
  ScratchFolder scratch;
  std::string pidFile = scratch.Path("pid");
  platform::CatchInterrupts();
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    kill(getpid(), SIGTERM);
  });
  std::string output;
  int signal = 0;
  try {
    RunShell("echo $$ > '" + pidFile + "'; exec sleep 30", output);
  } catch (const RunInterrupted& stop) {
    signal = stop.signal;
  }
  sender.join();
  EXPECT_EQ(signal, SIGTERM);
  EXPECT_TRUE(Ended(PidIn(pidFile)));

  std::string marker = scratch.Path("ran");
  EXPECT_THROW(RunShell("touch '" + marker + "'", output), RunInterrupted);
  EXPECT_FALSE(std::filesystem::exists(marker));
  platform::ClearInterruptForTesting();
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
