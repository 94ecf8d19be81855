// Single-instance launchers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "scenario.h"

namespace scenarios {
namespace {

// Two starts of a single-instance launcher at once: exactly one application runs, the other
// start shows message 1. Another launcher path is another application, and once the first ends
// the launcher starts again.
TEST_F(LauncherScenario, SingleInstanceLetsOneApplicationRun) {
  Home(app_ / "jre", "17");
  config_[CFG_SINGLE_INSTANCE] = "1";
  fs::path exe = Build();
  fs::copy_file(exe, app_ / "other.exe");
  const fs::path go = dir_ / "go", record = dir_ / "starts.txt";
  std::string environment = WineEnvironment() +
                            "OSTREL_FAKE_JVM_RECORD=" + ShellQuote(WinPath(record)) +
                            " OSTREL_FAKE_JVM_WAIT=" + ShellQuote(WinPath(go)) + " ";
  std::string command;
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    command += "(" + environment +
               "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(dir_ / ("log" + n))) + " " +
               Launcher().wine + " " + ShellQuote(exe.string()) + " >/dev/null 2>" +
               ShellQuote((dir_ / ("err" + n)).string()) + " </dev/null; echo $? >" +
               ShellQuote((dir_ / ("code" + n)).string()) + ") & ";
  }
  Shell(command);
  // The second start ends at once; the first waits for the go file.
  int ended = -1;
  for (int i = 0; i < 1200 && ended < 0; ++i) {
    usleep(100000);
    for (int n = 0; n < 2 && ended < 0; ++n) {
      if (fs::exists(dir_ / ("code" + std::to_string(n)))) ended = n;
    }
  }
  ASSERT_GE(ended, 0);
  usleep(200000);
  const std::string second = std::to_string(ended), first = std::to_string(1 - ended);
  EXPECT_EQ(ReadWholeFile(dir_ / ("code" + second)), "201\n");
  EXPECT_NE(ReadWholeFile(dir_ / ("err" + second))
                .find("An instance of this program is already running."),
            std::string::npos)
      << ReadWholeFile(dir_ / ("err" + second));
  EXPECT_FALSE(fs::exists(dir_ / ("code" + first))) << "the first application still runs";
  // Another launcher path runs beside it.
  Outcome other = Run(app_ / "other.exe", "", "OSTREL_FAKE_JVM_WAIT=" + ShellQuote(WinPath(dir_)));
  EXPECT_EQ(other.code, 0) << other.log;
  WriteWholeFile(go, "");
  for (int i = 0; i < 1200 && !fs::exists(dir_ / ("code" + first)); ++i) usleep(100000);
  EXPECT_EQ(ReadWholeFile(dir_ / ("code" + first)), "0\n");
  std::string starts = ReadWholeFile(record);
  size_t mains = 0;
  for (size_t at = 0; (at = starts.find("main\n", at)) != std::string::npos; ++at) ++mains;
  EXPECT_EQ(mains, 1u) << starts;
  // The name is released with the first instance.
  Outcome again = Run(exe);
  EXPECT_EQ(again.code, 0) << again.log;
  EXPECT_TRUE(again.Logged("instance first")) << again.log;
}

// With 1013 = 2 a second start restores the running application's minimized window, brings it
// to the front and ends with 0, without starting the application again.
TEST_F(LauncherScenario, SingleInstanceBringsTheRunningApplicationToTheFront) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  Home(app_ / "jre", "17");
  config_[CFG_SINGLE_INSTANCE] = "2";
  fs::path exe = Build();
  const fs::path go = dir_ / "go", record = dir_ / "starts.txt";
  // The session's desktop belongs to its first program: start one with the display.
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1; " + WineEnvironment() +
        "wineserver -w");
  Shell("(" + WineEnvironment() + "DISPLAY=" + display.Name() + " OSTREL_FAKE_JVM_RECORD=" +
        ShellQuote(WinPath(record)) + " OSTREL_FAKE_JVM_WAIT=" + ShellQuote(WinPath(go)) +
        " OSTREL_FAKE_JVM_WINDOW=1 " + Launcher().wine + " " + ShellQuote(exe.string()) +
        " >/dev/null 2>&1 </dev/null; echo $? >" + ShellQuote((dir_ / "code").string()) + ") &");
  ASSERT_TRUE(AppearsIn(record, "window minimized\n", 60)) << ReadWholeFile(record);
  Outcome second = Run(exe, "", "DISPLAY=" + display.Name());
  EXPECT_EQ(second.code, 0) << second.log;
  EXPECT_TRUE(second.Logged("instance already running")) << second.log;
  EXPECT_NE(second.log.find("instance window of process "), std::string::npos) << second.log;
  EXPECT_TRUE(AppearsIn(record, "window restored\n", 10)) << ReadWholeFile(record);
  EXPECT_TRUE(AppearsIn(record, "window in front\n", 10)) << ReadWholeFile(record);
  WriteWholeFile(go, "");
  EXPECT_TRUE(AppearsIn(dir_ / "code", "0\n", 60));
  std::string starts = ReadWholeFile(record);
  EXPECT_EQ(starts.find("main\n"), starts.rfind("main\n")) << starts;
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1");
}

}  // namespace
}  // namespace scenarios
