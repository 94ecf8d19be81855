// The splash screen under an X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "scenario.h"

namespace scenarios {
namespace {

// The splash screen, bitmap 1, under an X server: shown from the start, closed when the
// application's window appears, when its time-out passes, or before a failure is reported. The
// test runtime's main watches the splash window from inside the launcher's process.
struct SplashCase {
  const char* name;
  const char* watch;
  const char* timeout;
  const char* mode;      // OSTREL_FAKE_JVM_SPLASH
  const char* min_java;  // "99" makes the start fail
  const char* end;       // the reason the launcher logs
  const char* recorded;  // what the test runtime recorded last
};

void PrintTo(const SplashCase& c, std::ostream* out) {
  *out << c.name;
}

class Splash : public LauncherScenario, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(Splash, ClosesWhenItsTimeComes) {
  const SplashCase& c = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  Home(app_ / "jre", "17");
  // 24 bits without alpha: shown as an opaque window.
  bitmap_ = dir_ / "splash.bmp";
  ASSERT_EQ(Shell("convert -size 60x40 xc:'#3080c0' -type TrueColor BMP3:" +
                  ShellQuote(bitmap_.string())),
            0);
  config_[CFG_SPLASH_WATCH] = c.watch;
  config_[CFG_SPLASH_TIMEOUT] = c.timeout;
  config_[CFG_JVM_MIN_VER] = c.min_java;
  Outcome run = Run(Build(), "", "DISPLAY=" + display.Name() + " OSTREL_FAKE_JVM_SPLASH=" + c.mode);
  EXPECT_TRUE(run.Logged("splash shown")) << run.log;
  EXPECT_TRUE(run.Logged(std::string("splash end ") + c.end)) << run.log;
  if (std::string(c.min_java) == "99") {
    EXPECT_EQ(run.code, 204);
    EXPECT_LT(run.log.find("splash end"), run.log.find("failure 4")) << "closed before the report";
    return;
  }
  EXPECT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_TRUE(run.Recorded("splash shown")) << run.record;
  EXPECT_NE(run.record.find(c.recorded), std::string::npos) << run.record;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Splash,
    ::testing::Values(
        SplashCase{"ApplicationWindow", "1", "60", "window", "1.2", "application window",
                   "splash gone after"},
        SplashCase{"TimeOut", "1", "3", "wait", "1.2", "timed out", "splash gone after"},
        // Not watched: the application's window leaves it shown until its time-out.
        SplashCase{"NotWatched", "0", "4", "window", "1.2", "timed out", "splash gone after"},
        SplashCase{"FailureToStart", "1", "0", "wait", "99", "closed", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The image a JAR's manifest names as SplashScreen-Image, half transparent at its border,
// becomes a 32-bit bitmap with alpha: the launcher shows it centred before the virtual machine
// starts. A screenshot taken meanwhile shows it at the screen's centre, blended by its alpha.
TEST_F(LauncherScenario, SplashFromTheJarsManifestIsShownCentredWithAlpha) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  fs::path classes = dir_ / "classes";
  fs::create_directories(classes / "img");
  ASSERT_EQ(Shell("convert -size 200x120 xc:'rgba(255,255,255,0.5)' -fill '#d04010' -draw "
                  "'rectangle 20,20 179,99' -strip PNG32:" +
                  ShellQuote((classes / "img/splash.png").string())),
            0);
  WriteWholeFile(dir_ / "manifest.txt",
                 "Main-Class: demo.Main\nSplashScreen-Image: img/splash.png\n");
  ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote((app_ / "app.jar").string()) + " " +
                  ShellQuote((dir_ / "manifest.txt").string()) + " -C " +
                  ShellQuote(classes.string()) + " ."),
            0);
  ASSERT_EQ(
      Shell("cd " + ShellQuote(app_.string()) + " && " OSTREL_OSTRELC " build --x64 app.jar >" +
            ShellQuote((dir_ / "ostrelc.txt").string()) + " 2>&1"),
      0)
      << ReadWholeFile(dir_ / "ostrelc.txt");
  EXPECT_NE(ReadWholeFile(dir_ / "ostrelc.txt").find("Processing splash screen ..."),
            std::string::npos);
  Home(app_ / "jre", "17.0.2");
  fs::path exe = app_ / (Launcher().bits == 32 ? "app.exe" : "app-x64.exe");
  fs::path record = dir_ / "record.txt", log = dir_ / "launcher.log";
  Shell(WineEnvironment() + "DISPLAY=" + display.Name() +
        " OSTREL_FAKE_JVM_SPLASH=hold OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log)) +
        " OSTREL_FAKE_JVM_RECORD=" + ShellQuote(WinPath(record)) + " " + Launcher().wine + " " +
        ShellQuote(exe.string()) + " >/dev/null 2>&1 &");
  bool shown = false;
  for (int i = 0; i < 600 && !shown; ++i) {
    usleep(100000);
    shown = ReadWholeFile(record).find("splash shown\n") != std::string::npos;
  }
  ASSERT_TRUE(shown) << ReadWholeFile(log) << ReadWholeFile(record);
  fs::path screenshot = dir_ / "splash-screenshot.png";
  ASSERT_EQ(Shell("import -display " + display.Name() + " -window root " +
                  ShellQuote(screenshot.string())),
            0);
  // The image lies at (412, 324) to (611, 443). Its middle is opaque; its border, white at half
  // alpha, darkens to grey over the black screen; outside it the screen is untouched.
  std::string pixels = testing_support::CommandOutput(
      "convert " + ShellQuote(screenshot.string()) +
      " -format '%[pixel:p{512,384}] %[pixel:p{417,329}] %[pixel:p{411,329}]' info:");
  EXPECT_EQ(pixels, "srgb(208,64,16) srgb(127,127,127) srgb(0,0,0)");
  bool ended = false;
  for (int i = 0; i < 300 && !ended; ++i) {
    usleep(100000);
    ended = ReadWholeFile(log).find("splash end") != std::string::npos;
  }
  EXPECT_TRUE(ended);
  EXPECT_NE(ReadWholeFile(log).find("splash shown with alpha\n"), std::string::npos)
      << ReadWholeFile(log);
}

}  // namespace
}  // namespace scenarios
