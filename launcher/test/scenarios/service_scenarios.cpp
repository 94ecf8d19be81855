// Launchers as services of wine's service manager.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

// The launcher as a service of wine's service manager (services.exe in the prefix). Wine ends its
// service processes with the session, when the last other program ends, and gives them only the
// system's environment: a keeper program (cmd reading a FIFO) holds the session open, and the
// launcher's log is named in the system environment of the registry for the scenario. The test
// runtime takes its record file and its service behaviour from options (fake_jvm/jvm.c). The
// service and the registry value are removed on every path and the session is ended, so that no
// service process outlives the scenario and no later session starts it.
class ServiceScenario : public LauncherScenario {
 protected:
  void SetUp() override {
    LauncherScenario::SetUp();
    name_ = "OstrelTest" + std::to_string(getpid());
    config_[CFG_SERVICE_NAME] = name_;
    config_[CFG_SERVICE_DESC] = "Ostrel test service";
    config_[CFG_INSTALL_CMD] = "-install";
    config_[CFG_UNINSTALL_CMD] = "-uninstall";
    config_[CFG_SERVICE_MODE_ARG] = "-startlauncherinservicemode";
    service_log_ = dir_ / "service.log";
    ASSERT_EQ(Wine("reg", "add " + ShellQuote(kSystemEnvironment) + " /v OSTREL_LAUNCHER_LOG /d " +
                              ShellQuote(WinPath(service_log_)) + " /f"),
              0);
    EndSession();
    fs::path fifo = dir_ / "keeper.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Shell(WineEnvironment() + OSTREL_WINE " " + ShellQuote(WineProgram("cmd")) + " <" +
          ShellQuote(fifo.string()) + " >/dev/null 2>&1 &");
    keeper_ = open(fifo.c_str(), O_WRONLY);  // waits until the keeper reads it
    ASSERT_GE(keeper_, 0);
    // Wine's service manager starts its own services when the session begins, each through a
    // control pipe that any process calling StartServiceCtrlDispatcher may take: a launcher
    // started in service mode meanwhile would be taken for one of them.
    for (const char* own : {"Eventlog", "PlugPlay"}) ASSERT_TRUE(WaitUntilRunning(own)) << own;
  }
  bool WaitUntilRunning(const std::string& service) {
    fs::path out = dir_ / "query.txt";
    for (int i = 0; i < 60; ++i) {
      Wine("sc", "query " + service, out.string());
      if (ReadWholeFile(out).find("RUNNING") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
  }
  void TearDown() override {
    LauncherScenario::TearDown();
    Wine("sc", "delete " + name_);
    Wine("reg", "delete " + ShellQuote(kSystemEnvironment) + " /v OSTREL_LAUNCHER_LOG /f");
    if (keeper_ >= 0) close(keeper_);
    EndSession();
  }
  static void EndSession() {
    Shell(WineEnvironment() + "wineserver -k </dev/null >/dev/null 2>&1");
    Shell(WineEnvironment() + "wineserver -w </dev/null >/dev/null 2>&1");
  }
  // Runs one of wine's own programs (reg, sc, net) with its arguments; its exit code.
  int Wine(const std::string& program, const std::string& arguments,
           const std::string& output = "/dev/null") {
    return Shell(WineEnvironment() + OSTREL_WINE " " + ShellQuote(WineProgram(program)) + " " +
                 arguments + " </dev/null >" + ShellQuote(output) + " 2>&1");
  }
  std::string Registry(const std::string& key) {
    fs::path out = dir_ / "reg.txt";
    Wine("reg", "query " + ShellQuote(key) + " /s", out.string());
    return ReadWholeFile(out);
  }
  // Waits up to `seconds` for `line` in `file`.
  static bool WaitForLine(const fs::path& file, const std::string& line, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (ReadWholeFile(file).find(line + "\n") != std::string::npos) return true;
      usleep(100000);
    }
    return false;
  }
  static constexpr const char* kSystemEnvironment =
      "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment";
  std::string name_;
  fs::path service_log_;
  int keeper_ = -1;
};

struct StopCase {
  const char* name;
  const char* stop_class;  // 1019
  const char* behaviour;   // what the test runtime does: block until stopped, or hang in exit
  const char* timeout;     // 1021
  std::vector<const char*> recorded;
  const char* never;  // a line the record must not hold
  int last_event;     // the message of the last event: 18 stopped, 20 timed out
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class ServiceStop : public ServiceScenario, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ServiceStop, InstallStartStopUninstall) {
  const StopCase& c = GetParam();
  Home(app_ / "jre", "17.0.2");
  fs::path record = dir_ / "service-record.txt";
  config_[CFG_JVM_OPTIONS] =
      "-Dostrel.fake.record=" + WinPath(record) + " -Dostrel.fake.service=" + c.behaviour;
  config_[CFG_SERVICE_STOP_CLASS] = c.stop_class;
  config_[CFG_SERVICE_STOP_METHOD] = "halt";
  config_[CFG_SERVICE_STOP_TIMEOUT] = c.timeout;
  config_[CFG_SERVICE_RESTART_DELAY] = "30";
  config_[CFG_SERVICE_RESTARTS] = "2";
  fs::path exe = Build();

  Outcome installed = Run(exe, "-install");
  ASSERT_EQ(installed.code, 0) << installed.log << installed.out << installed.err;
  EXPECT_NE(installed.out.find("Service installed: " + name_), std::string::npos) << installed.out;
  std::string key = "HKLM\\System\\CurrentControlSet\\Services\\" + name_;
  std::string settings = Registry(key);
  EXPECT_NE(settings.find("\"" + WinPath(exe) + "\" -startlauncherinservicemode"),
            std::string::npos)
      << settings;
  EXPECT_NE(settings.find("Ostrel test service"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Start    REG_DWORD    0x2"), std::string::npos) << "automatic start\n"
                                                                           << settings;

  Outcome again = Run(exe, "-install");
  EXPECT_EQ(again.code, 200 + MSG_SERVICE_EXISTS);
  EXPECT_NE(again.err.find("Service is already installed: " + name_), std::string::npos)
      << again.err;

  ASSERT_EQ(Wine("net", "start " + name_), 0);
  ASSERT_TRUE(WaitForLine(record, "main", 60)) << ReadWholeFile(record);
  EXPECT_TRUE(WaitForLine(record, "array 0", 1)) << "main gets no service argument";
  EXPECT_TRUE(WaitForLine(service_log_, "event The " + name_ + " service has started.", 10))
      << ReadWholeFile(service_log_);
  // A service has no console: its automatic output goes to the files below its folder.
  EXPECT_TRUE(fs::exists(app_ / "stdout.log"));

  Wine("net", "stop " + name_);
  for (const char* line : c.recorded) {
    EXPECT_TRUE(WaitForLine(record, line, 30)) << line << "\n" << ReadWholeFile(record);
  }
  // Start pending, running, stop pending, then the event before the last report, stopped.
  std::string last = c.last_event == 18 ? " service has stopped."
                                        : " service has timed out during a stop request and will "
                                          "be terminated.";
  EXPECT_TRUE(WaitForLine(service_log_, "event The " + name_ + last + "\nservice state 1", 30))
      << ReadWholeFile(service_log_);
  std::string states;
  std::istringstream lines(ReadWholeFile(service_log_));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("service state ", 0) == 0) states += line.substr(14);
  }
  EXPECT_EQ(states, "2431");
  EXPECT_EQ(ReadWholeFile(record).find(std::string(c.never) + "\n"), std::string::npos)
      << ReadWholeFile(record);

  Outcome removed = Run(exe, "-uninstall");
  EXPECT_EQ(removed.code, 0) << removed.log << removed.err;
  EXPECT_NE(removed.out.find("Service uninstalled: " + name_), std::string::npos) << removed.out;
  EXPECT_EQ(Registry(key).find("ImagePath"), std::string::npos);
  Outcome gone = Run(exe, "-uninstall");
  EXPECT_EQ(gone.code, 223) << gone.err;
  EXPECT_NE(gone.err.find("The service " + name_ + " cannot be removed."), std::string::npos)
      << gone.err;
}

// A service runs the virtual machine in its own process, where the stop request reaches it: it
// never starts a runtime of the other bitness as a child, and its failure says why.
TEST_F(ServiceScenario, ServiceTakesOnlyARuntimeOfItsOwnBitness) {
  fs::path home = Home(app_ / "jre", "17", /*other_bitness=*/true);
  fs::copy_file(kFake / OtherJavaExe(), home / "bin/java.exe");
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  fs::path exe = Build();
  Outcome installed = Run(exe, "-install");
  ASSERT_EQ(installed.code, 0) << installed.log << installed.out << installed.err;
  int started = Wine("net", "start " + name_);
  // Once, in a full run under load, wine's service manager never started the process at all (no
  // line of its own in 90 s; not reproduced alone). That is told apart from every outcome of the
  // launcher, which logs its search first, and the start is made once more, counted as a retry
  // of wine's.
  if (!WaitForLine(service_log_, "search 0", 60)) {
    fs::path query = dir_ / "service-query.txt";
    Wine("sc", "query " + name_, query.string());
    if (CountWineRetry("wine did not start the service " + name_ + " (net start exit code " +
                       std::to_string(started) + "; sc query: " + ReadWholeFile(query) + ")")) {
      Wine("net", "start " + name_);
    }
  }
  const std::string reason =
      "not a " + std::to_string(Launcher().bits) + "-bit library, which a service needs";
  EXPECT_TRUE(WaitForLine(service_log_, "skipped " + reason, 60)) << ReadWholeFile(service_log_);
  EXPECT_TRUE(WaitForLine(service_log_, "exit code 204", 30)) << ReadWholeFile(service_log_);
  // The launcher logs its exit code before it writes the failure to its output file.
  EXPECT_TRUE(WaitForLine(app_ / "stderr.log", JvmOf(home) + "\r\n    " + reason + "\r", 30))
      << ReadWholeFile(app_ / "stderr.log");
  EXPECT_EQ(ReadWholeFile(service_log_).find("child"), std::string::npos)
      << ReadWholeFile(service_log_);
  EXPECT_EQ(Run(exe, "-uninstall").code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ServiceStop,
    ::testing::Values(StopCase{"SystemExit",
                               "",
                               "block",
                               "0",
                               {"attach", "findclass java/lang/System", "System.exit 0",
                                "shutdown hooks", "exit hook"},
                               "stop called",
                               18},
                      StopCase{
                          "StopMethod",
                          "demo.Main",
                          "block",
                          "0",
                          {"attach", "findclass demo/Main", "method halt ([Ljava/lang/String;)V",
                           "stop called", "main returns", "destroy"},
                          "System.exit 0",
                          18},
                      // The process is ended after the stop time: the exit hook is never reached.
                      StopCase{"HooksNeverEnd",
                               "",
                               "hang",
                               "2",
                               {"System.exit 0", "shutdown hooks"},
                               "exit hook",
                               20}),
    [](const ::testing::TestParamInfo<StopCase>& c) { return std::string(c.param.name); });

// Outside the service manager, the service-mode argument, and no argument for a program that is
// a service only, show message 21; other arguments start the application as usual.
TEST_F(ServiceScenario, ServiceModeOutsideTheServiceManagerIsRefused) {
  Home(app_ / "jre", "17.0.2");
  config_[CFG_SERVICE_ONLY] = "1";
  fs::path exe = Build();
  for (const char* arguments : {"-startlauncherinservicemode", ""}) {
    Outcome refused = Run(exe, arguments);
    EXPECT_EQ(refused.code, 200 + MSG_SERVICE_ONLY) << arguments << refused.log;
    EXPECT_NE(refused.err.find("This program can only be run as a service."), std::string::npos)
        << arguments << refused.err;
    EXPECT_FALSE(refused.Recorded("main")) << arguments;
  }
  Outcome ordinary = Run(exe, "--gui");
  EXPECT_EQ(ordinary.code, 0) << ordinary.log;
  EXPECT_TRUE(ordinary.Recorded("argument --gui")) << ordinary.record;
}

}  // namespace
}  // namespace scenarios
