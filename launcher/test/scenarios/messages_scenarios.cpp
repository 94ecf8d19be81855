// Failures: their messages, exit codes, the error dialog and the no-runtime report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

// Each failure is its message with its detail and its own exit code.
struct FailureCase {
  const char* name;
  const char* fail_step;  // OSTREL_FAKE_JVM_FAIL, or "" to arrange otherwise
  const char* jvm_dll;    // JvmDll value, "" for the bundled runtime
  int code;
  const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class Failure : public LauncherScenario, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, ReportsItsMessageAndExitCode) {
  const FailureCase& c = GetParam();
  fs::path home = Home(app_ / "jre", "17");
  fs::copy_file(kFake / Launcher().version_library, app_ / "nojni.dll");
  std::string head = ReadWholeFile(home / "bin/server/jvm.dll").substr(0, 1024);
  WriteWholeFile(app_ / "broken.dll", head);
  config_[CFG_JVM_DLL] = c.jvm_dll;
  if (std::string(c.name) == "OutputFileNotWritable") {
    config_[CFG_STDOUT_TYPE] = "1";
    config_[CFG_STDOUT_FILE] = "no such folder\\out.log";
  }
  if (std::string(c.name) == "MainClassUndecodable") config_[CFG_MAIN_CLASS] = "XYZ";
  std::string message = c.message;
  for (auto [mark, value] : std::vector<std::pair<std::string, std::string>>{
           {"$APP", WinPath(app_)}, {"$JVM", JvmOf(home)}}) {
    for (size_t at; (at = message.find(mark)) != std::string::npos;)
      message.replace(at, mark.size(), value);
  }
  Outcome run = Run(Build(), "arg", std::string("OSTREL_FAKE_JVM_FAIL=") + c.fail_step);
  EXPECT_EQ(run.code, c.code) << run.log;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_TRUE(run.Logged("failure text " + message)) << run.log;
  // The system's texts name the file where they hold an insert ("Bad EXE format for %1.").
  EXPECT_EQ(run.err.find("%1"), std::string::npos) << run.err;
  EXPECT_EQ(run.Recorded("main"), std::string(c.name) == "DetachFails");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Failure,
    ::testing::Values(
        FailureCase{"OutputFileNotWritable", "", "", 203,
                    "Error writing to file/directory: $APP\\no such folder\\out.log"},
        FailureCase{"LibraryDoesNotLoad", "", "broken.dll", 205,
                    "Unable to load JVM: $APP\\broken.dll"},
        FailureCase{"NoJniExport", "", "nojni.dll", 206,
                    "Unable to locate JNI interfaces in $APP\\nojni.dll"},
        FailureCase{"CreateFails", "create", "", 207, "Unable to create JVM instance using $JVM"},
        FailureCase{"ClassNotFound", "class", "", 209, "Error locating class: demo.Main"},
        FailureCase{"MainClassUndecodable", "", "", 209, "Error locating class: XYZ"},
        FailureCase{"MethodNotFound", "method", "", 210, "Error locating method: main"},
        FailureCase{"ArgumentArray", "array", "", 211,
                    "Error instantiating object: java.lang.String[]"},
        FailureCase{"ArgumentString", "string", "", 212, "Error assigning string argument: arg"},
        FailureCase{"DetachFails", "detach", "", 208, "Unable to attach thread to the JVM."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LauncherScenario, NoRuntimeListsWhatWasTriedAndUsesTheLaunchersOwnMessage) {
  Home(app_ / "jre", "1.6.0_45");
  config_[CFG_JVM_MIN_VER] = "1.8";
  // Message 4 in the launcher's table replaces the built-in one; message 5 stays built in.
  Outcome run =
      Run(Build(true, "w64", "4 L\"" + WideEscape("Kein Java ≥ %s gefunden.") + "\\x0000\"\n"));
  EXPECT_EQ(run.code, 204);
  EXPECT_NE(run.err.find("Kein Java ≥ 1.8 gefunden."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("version 1.6.0_45 is below 1.8"), std::string::npos) << run.err;
  EXPECT_TRUE(run.Logged("message 05 Unable to load JVM: %s")) << run.log;
}

TEST_F(LauncherScenario, MessagesOfAnotherLanguageServeWhenTheUsersIsMissing) {
  message_language_ = "7,1";  // German only; the user's language here is English
  Outcome run = Run(Build(
      true, "w64", "4 L\"" + WideEscape("Keine Java-Laufzeit (mindestens %s).") + "\\x0000\"\n"));
  EXPECT_EQ(run.code, 204);
  EXPECT_NE(run.err.find("Keine Java-Laufzeit."), std::string::npos) << run.err;
}

TEST_F(LauncherScenario, ApplicationExitCodes) {
  Home(app_ / "jre", "17");
  fs::path exe = Build();
  Outcome exited = Run(exe, "", "OSTREL_FAKE_JVM_EXIT=7");
  EXPECT_EQ(exited.code, 7);
  // An application's virtual machine gets no exit hook, which it would list as an argument.
  EXPECT_FALSE(exited.Recorded("option exit (hook)")) << exited.record;
  EXPECT_TRUE(exited.Recorded("exit")) << exited.record;

  Outcome thrown = Run(exe, "", "OSTREL_FAKE_JVM_FAIL=throw");
  EXPECT_EQ(thrown.code, 1);
  EXPECT_NE(thrown.err.find("Exception in thread \"main\""), std::string::npos) << thrown.err;
  // The exception is still pending when the thread is detached: that hands it to the handler.
  EXPECT_TRUE(thrown.Recorded("main\ndetach\ndescribe\ndestroy")) << thrown.record;

  Outcome normal = Run(exe);
  EXPECT_EQ(normal.code, 0);
  EXPECT_TRUE(normal.Recorded("destroy"));
}

// A windowed launcher shows its failure in the error dialog; the dialog needs a display, so the
// test starts its own X server on a free display number and ends it afterwards.
TEST_F(LauncherScenario, WindowedLauncherShowsTheErrorDialog) {
  bool shown = false;
  fs::path log = dir_ / "launcher.log";
  {
    VirtualDisplay display;
    ASSERT_TRUE(display.Started());
    config_[CFG_JVM_MIN_VER] = "99";
    fs::path exe = Build(/*console=*/false);
    std::string env = WineEnvironment() + "DISPLAY=" + display.Name() +
                      " OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log));
    // The dialog waits for its user: the launcher runs in the background until it has shown it.
    Shell(env + " " + Launcher().wine + " " + ShellQuote(exe.string()) + " >" +
          ShellQuote((dir_ / "wine.txt").string()) + " 2>&1 &");
    // Up to 60 s: after the restart the session starts cold, which under emulation and a busy
    // machine has taken more than 20 s.
    for (int i = 0; i < 600 && !shown; ++i) {
      usleep(100000);
      shown = ReadWholeFile(log).find("dialog shown\n") != std::string::npos;
    }
  }
  std::string text = ReadWholeFile(log);
  EXPECT_TRUE(shown) << text;
  EXPECT_NE(
      text.find("failure text Unable to locate suitable Java Runtime (min 99) on this machine.\n"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          "dialog message Unable to locate suitable Java Runtime (min 99) on this machine.\n"),
      std::string::npos)
      << text;
}

// Without a suitable runtime, the details list every candidate with where it came from and why
// it was passed over, and a console launcher names the download page.
TEST_F(LauncherScenario, NoJavaReportNamesEachCandidateItsSourceAndTheDownloadPage) {
  Home(app_ / "jre", "17");
  fs::create_directories(dir_ / "empty home");
  RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JDK\\21", "JavaHome", WinPath(dir_ / "gone"));
  config_[CFG_JVM_MIN_VER] = "99";
  config_[CFG_JVM_SEARCH_ORDER] = "013";
  config_[CFG_DOWNLOAD_PAGE] = "https://example.com/java?v=99";
  Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(dir_ / "empty home")));
  EXPECT_EQ(run.code, 204) << run.log;
  const std::string expected =
      "Unable to locate suitable Java Runtime (min 99) on this machine.\r\n"
      "Java runtimes looked at:\r\n"
      "bundled: " +
      JvmOf(app_ / "jre") +
      "\r\n    version 17 is below 99\r\n"
      "JAVA_HOME: " +
      WinPath(dir_ / "empty home") +
      "\r\n    no jvm.dll below this folder\r\n"
      "registry HKLM\\SOFTWARE\\JavaSoft\\JDK\\21: " +
      WinPath(dir_ / "gone") + "\r\n    no jvm.dll below this folder\r\n";
  EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Download page: https://example.com/java?v=99"), std::string::npos)
      << run.err;
  EXPECT_NE(run.log.find("failure details Java runtimes looked at:\r\n"), std::string::npos)
      << run.log;

  // Only an https address may be offered.
  config_[CFG_DOWNLOAD_PAGE] = "http://example.com/java";
  Outcome refused = Run(Build());
  EXPECT_EQ(refused.code, 202) << refused.log;
  EXPECT_NE(refused.err.find("The Java download page in the launcher's configuration (id 1014), "
                             "\"http://example.com/java\", is not an https address."),
            std::string::npos)
      << refused.err;
}

// A windowed launcher asks in a message box whether to open the download page.
TEST_F(LauncherScenario, WindowedLauncherOffersTheDownloadPage) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  config_[CFG_JVM_MIN_VER] = "99";
  config_[CFG_DOWNLOAD_PAGE] = "https://example.com/java";
  fs::path exe = Build(/*console=*/false);
  fs::path log = dir_ / "launcher.log";
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1; " + WineEnvironment() +
        "wineserver -w");
  Shell(WineEnvironment() + "DISPLAY=" + display.Name() +
        " OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log)) + " " + Launcher().wine + " " +
        ShellQuote(exe.string()) + " >/dev/null 2>&1 &");
  bool shown = AppearsIn(log, "dialog shown\n", 60);
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1");
  std::string text = ReadWholeFile(log);
  EXPECT_TRUE(shown) << text;
  // The question box, not the error dialog (which logs its message first).
  EXPECT_EQ(text.find("dialog message"), std::string::npos) << text;
  EXPECT_EQ(text.find("download page opened"), std::string::npos) << "only on Yes\n" << text;
}

}  // namespace
}  // namespace scenarios
