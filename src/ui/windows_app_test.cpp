// ostrel.exe, the Windows desktop app, under wine64 on an Xvfb display of the test's own: the
// driver (built with it) ticks the box, answers both browse dialogs, presses Generate launcher,
// reads the console and the clipboard, presses Dismiss and Exit. The real Windows installation
// (build/ostrel-windows, with its w32 tools) builds the launcher. The pictures of both windows go
// to docs/screenshots/ for the guide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/resource_file.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/virtual_display.h"
#include "testing/wine_program.h"

namespace fs = std::filesystem;
using testing_support::CommandOutput;
using testing_support::ReadWholeFile;
using testing_support::Shell;
using testing_support::ShellQuote;

namespace {

// The same file as a Windows program under wine sees it (wine maps / to drive Z:).
std::string WinePath(const fs::path& path) {
  std::string text = "Z:" + fs::absolute(path).string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// "key value" lines, one per key (a Windows program's standard output ends its lines in CR LF).
std::map<std::string, std::string> ParseReport(const std::string& text) {
  std::map<std::string, std::string> report;
  for (const std::string& line : Lines(text)) {
    size_t space = line.find(' ');
    if (space != std::string::npos) report[line.substr(0, space)] = line.substr(space + 1);
  }
  return report;
}

// One prefix for the test program, made on first use; Xvfb for as long as the test runs.
class WindowsDesktopApp : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const fs::path& needed : {driver_, fs::path(OSTREL_WINE64)}) {
      if (!fs::exists(needed)) {
        GTEST_SKIP() << "Missing " << needed << ": build the Windows host first (make windows).";
      }
    }
    // A real JAR with an icon, in a folder whose name no ANSI code page holds.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The JAR's folder lies outside the build, so that the pictures show no build machine's path.
    folder_ = fs::temp_directory_path() / "ostrel-windows-app" / info->name() / "Пример ü";
    fs::remove_all(folder_.parent_path());
    fs::create_directories(folder_ / "content");
    testing_support::WriteWholeFile((folder_ / "content" / "readme.txt").string(), "hello\n");
    testing_support::WriteWholeFile(
        (folder_ / "manifest.mf").string(),
        "Main-Class: org.example.hello.Main\nClass-Path: lib/util.jar\n");
    ASSERT_EQ(Shell("cd " + ShellQuote(folder_.string()) +
                    " && jar cfm hello.jar manifest.mf -C content . 2>&1"),
              0);
    fs::copy_file(fs::path(OSTREL_STAGE_DIR) / "res" / "icon.ico", folder_ / "hello.ico");
    out_ = folder_.parent_path() / "out";
    fs::create_directories(out_);
  }

  // Xvfb and the prefix, once the test knows it has what it needs.
  void TearDown() override {
    if (!folder_.empty()) fs::remove_all(folder_.parent_path().parent_path());
  }

  void StartWine() {
    ASSERT_TRUE(display_.Start()) << "Xvfb could not be started on a free display";
    const fs::path prefix = work_ / "wineprefix";
    wine_ = "DISPLAY=" + display_.Name() + " WINEPREFIX=" + ShellQuote(prefix.string()) +
            " WINEDEBUG=-all WINEDLLOVERRIDES='" + testing_support::kWineDllOverrides +
            "' LC_ALL=C.UTF-8 " + ShellQuote(OSTREL_WINE64);
    if (!fs::exists(prefix / "system.reg")) {
      ASSERT_EQ(Shell(ShellQuote(OSTREL_MAKE_WINE_PREFIX) + " " + ShellQuote(prefix.string()) +
                      " " + ShellQuote(OSTREL_WINE64) + " " + ShellQuote(OSTREL_WINE32)),
                0);
      // wine draws the windows' frames and captions itself: Xvfb has no window manager.
      ASSERT_EQ(Shell(wine_ + " " + ShellQuote(testing_support::WineProgram("reg")) +
                      " add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f "
                      ">/dev/null 2>&1"),
                0);
      // A crash is a failed test, not a dialog that waits for a click nobody gives.
      ASSERT_EQ(Shell(wine_ + " " + ShellQuote(testing_support::WineProgram("reg")) +
                      " add 'HKCU\\Software\\Wine\\WineDbg' /v ShowCrashDialog "
                      "/t REG_DWORD /d 0 /f >/dev/null 2>&1"),
                0);
    }
  }

  // Drives the app of that installation through a whole run; the driver's report.
  // Drives a run of the app; with a project file, the driver also opens it, changes a setting of
  // each kind and a language's messages, chooses both launchers and saves over it before
  // generating.
  std::map<std::string, std::string> DriveRun(const fs::path& app,
                                              const fs::path& project = fs::path()) {
    StartWine();
    if (HasFatalFailure()) return {};
    // Nothing of an earlier, interrupted run may still be running in the prefix.
    const fs::path server = fs::path(OSTREL_WINE64).parent_path() / "wineserver";
    Shell("WINEPREFIX=" + ShellQuote((work_ / "wineprefix").string()) + " " +
          ShellQuote(fs::exists(server) ? server.string() : std::string("wineserver")) +
          " -k >/dev/null 2>&1");
    output_ = CommandOutput(
        "timeout 600 env " + wine_ + " " + ShellQuote(driver_.string()) + " " +
        ShellQuote(WinePath(app / "ostrel.exe")) + " " +
        ShellQuote(WinePath(folder_ / "hello.jar")) + " " +
        ShellQuote(WinePath(folder_ / "hello.ico")) + " " + ShellQuote(WinePath(out_)) +
        (project.empty() ? "" : " " + ShellQuote(WinePath(project))) + " 2>/dev/null");
    std::map<std::string, std::string> report = ParseReport(output_);
    EXPECT_EQ(report.count("failed"), 0u) << output_;
    // The main window: Step 2 and Generate follow the box and the JAR, as on every host.
    EXPECT_EQ(report["console-visible-at-start"], "0") << output_;
    EXPECT_EQ(report["start-browse-generate"], "0 0") << output_;
    EXPECT_EQ(report["confirmed-browse-generate"], "1 0") << output_;
    EXPECT_EQ(report["jar-field"], WinePath(folder_ / "hello.jar")) << output_;
    EXPECT_EQ(report["icon-field"], WinePath(folder_ / "hello.ico")) << output_;
    EXPECT_EQ(report["chosen-browse-generate"], "1 1") << output_;
    EXPECT_EQ(report["settings-bad-ok"], "0") << output_;
    EXPECT_EQ(report["settings-bad-fault"], "must be a whole number") << output_;
    EXPECT_EQ(report["settings-language-bad"], "no Windows locale has this language tag | 0")
        << output_;
    EXPECT_EQ(report["settings-tabs"], "11") << output_;
    EXPECT_EQ(report["settings-tab"], "10") << output_;  // the last tab reached by the keyboard
    EXPECT_EQ(report["settings-fixed-ok"], "1") << output_;
    EXPECT_EQ(report["after-settings-main"], "1") << output_;
    EXPECT_EQ(report["exit-code"], "0") << output_;
    return report;
  }

  const fs::path work_ = fs::path(OSTREL_BINARY_DIR) / "test-work" / "windows-app";
  const fs::path driver_ = Setting("OSTREL_UI_DRIVER", OSTREL_UI_DRIVER);
  testing_support::VirtualDisplay display_;
  std::string wine_;
  fs::path folder_;
  fs::path out_;
  std::string output_;
  std::vector<std::string> console_;
};

TEST_F(WindowsDesktopApp, GeneratesALauncherThroughTheWindows) {
  const fs::path app = Setting("OSTREL_WINDOWS_APP_DIR", OSTREL_WINDOWS_APP_DIR);
  for (const fs::path& needed :
       {app / "ostrel.exe", app / "w32" / "windres.exe", app / "w32" / "ld.exe"}) {
    if (!fs::exists(needed)) {
      GTEST_SKIP() << "Missing " << needed
                   << ": assemble the Windows installation first (make windows).";
    }
  }
  std::map<std::string, std::string> report = DriveRun(app);

  // Until Dismiss the main window takes no input; Dismiss hides the console and gives it back.
  EXPECT_EQ(report["main-enabled-after-run"], "0") << output_;
  EXPECT_EQ(report["console-buttons"], "1 1 1 0") << output_;
  EXPECT_EQ(report["after-dismiss-console-main"], "0 1") << output_;
  // Centred over the main window: the centres differ by at most the truncated halves.
  std::istringstream offset(report["centre-offset"]);
  int dx = 99;
  int dy = 99;
  offset >> dx >> dy;
  EXPECT_LE(std::abs(dx), 1) << output_;
  EXPECT_LE(std::abs(dy), 1) << output_;
  console_ = Lines(ReadWholeFile((out_ / "console.txt").string()));
  ASSERT_FALSE(console_.empty()) << output_;
  EXPECT_EQ(console_.front(), "Generating executable ...");
  EXPECT_NE(std::find(console_.begin(), console_.end(), "Processing icon ..."), console_.end());
  EXPECT_EQ(console_.back(), "Korvane executable generated: " + WinePath(folder_ / "hello.exe"));
  // The clipboard holds every line in order (wine's clipboard may hand CR LF back as LF).
  EXPECT_EQ(Lines(ReadWholeFile((out_ / "clipboard.txt").string())), console_);
  EXPECT_EQ(ReadWholeFile((folder_ / "hello.exe").string()).substr(0, 2), "MZ");

  // The pictures for the guide.
  const fs::path shots = fs::path(OSTREL_SOURCE_DIR) / "docs" / "screenshots";
  for (auto [bitmap, png] : {std::pair{"main.bmp", "ostrel-windows-main.png"},
                             std::pair{"console.bmp", "ostrel-windows-console.png"}}) {
    ASSERT_TRUE(fs::exists(out_ / bitmap)) << output_;
    EXPECT_EQ(Shell("convert " + ShellQuote((out_ / bitmap).string()) + " " +
                    ShellQuote((shots / png).string())),
              0);
  }
}

// A user's whole round on Windows: open a project file, change one setting of each kind, choose
// both launchers, save over the file (after saying yes to replacing it), generate. The launchers
// are the bytes ostrelc.exe builds of the saved file, apart from the link's time stamp and
// checksum.
TEST_F(WindowsDesktopApp, ChangedProjectSettingsBuildWhatOstrelcBuildsOfTheSavedFile) {
  const fs::path app = Setting("OSTREL_WINDOWS_APP_DIR", OSTREL_WINDOWS_APP_DIR);
  for (const fs::path& needed : {app / "ostrel.exe", app / "ostrelc.exe",
                                 app / "w32" / "windres.exe", app / "w64" / "ld.exe"}) {
    if (!fs::exists(needed)) {
      GTEST_SKIP() << "Missing " << needed
                   << ": assemble the Windows installation first (make windows).";
    }
  }
  const fs::path project = folder_ / "hello.ostrel.toml";
  testing_support::WriteWholeFile(
      project.string(),
      "[app]\njar = \"hello.jar\"\n[messages.de-DE]\nno_java = \"Keine Java-Laufzeit.\"\n");
  std::map<std::string, std::string> report = DriveRun(app, project);

  EXPECT_EQ(report["project-jar-field"], WinePath(folder_ / "hello.jar")) << output_;
  EXPECT_EQ(report["project-language-de"], "a second message set for the same language | 0")
      << output_;
  EXPECT_EQ(report["project-languages"], "3") << output_;
  EXPECT_EQ(report["project-settings-ok"], "1") << output_;
  EXPECT_EQ(report["project-question"],
            WinePath(project) + " already exists. Do you want to replace it?")
      << output_;
  EXPECT_EQ(report["project-saved"], "1") << output_;
  EXPECT_EQ(report["console-buttons"], "1 1 1 1") << output_;
  const std::string saved = ReadWholeFile(project.string());
  for (const char* line :
       {"min_version = \"11\"", "single_instance = \"front\"", "console = true", "timeout = 30",
        "x64 = true", "company_name = \"Ostrel \\\"Test\\\"\"", "no_java = \"No Java here.\"",
        "[messages.de-DE]\nno_java = \"Keine Java-Laufzeit\\n(mindestens %s).\"",
        "[messages.fr]\nload_jvm = \"Impossible de charger la JVM : %s\""}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;
  }

  const std::string fromApp32 = ReadWholeFile((folder_ / "hello.exe").string());
  const std::string fromApp64 = ReadWholeFile((folder_ / "hello-x64.exe").string());
  ASSERT_EQ(Shell("env " + wine_ + " " + ShellQuote(WinePath(app / "ostrelc.exe")) + " build " +
                  ShellQuote(WinePath(project)) + " >/dev/null 2>&1"),
            0);
  for (const auto& [name, fromApp] :
       {std::pair{"hello.exe", fromApp32}, std::pair{"hello-x64.exe", fromApp64}}) {
    std::string fromCli =
        testing_support::WithoutLinkStamp(ReadWholeFile((folder_ / name).string()));
    ASSERT_FALSE(fromCli.empty()) << name;
    EXPECT_TRUE(fromCli == testing_support::WithoutLinkStamp(fromApp)) << name;
  }
}

TEST_F(WindowsDesktopApp, AJarThatCannotBeReadGetsAnErrorBoxAndNoConsole) {
  // The program alone, without the installation's tools: the manifest cannot be read.
  const fs::path built = Setting("OSTREL_WINDOWS_BUILD_DIR", OSTREL_WINDOWS_BUILD_DIR);
  if (!fs::exists(built / "ostrel.exe")) {
    GTEST_SKIP() << "Missing " << built / "ostrel.exe"
                 << ": build the Windows host first.";
  }
  const fs::path app = folder_.parent_path() / "bare";
  fs::create_directories(app);
  fs::copy_file(built / "ostrel.exe", app / "ostrel.exe");
  std::map<std::string, std::string> report = DriveRun(app);

  EXPECT_EQ(report["error-box"].rfind("Unable to create required process: ", 0), 0u) << output_;
  EXPECT_NE(report["error-box"].find("unzip.exe"), std::string::npos) << output_;
  EXPECT_EQ(report["after-box-console-main"], "0 1") << output_;
  EXPECT_FALSE(fs::exists(folder_ / "hello.exe"));
  // The main window as a user first sees it, and each tab of the settings window, for the guide.
  const fs::path shots = fs::path(OSTREL_SOURCE_DIR) / "docs" / "screenshots";
  EXPECT_EQ(Shell("convert " + ShellQuote((out_ / "main.bmp").string()) + " " +
                  ShellQuote((shots / "ostrel-windows-main.png").string())),
            0);
  for (const char* section : {"app", "output", "jvm", "runtime", "embed", "splash", "windows",
                              "service", "version", "messages", "reserved"}) {
    const std::string name = std::string("settings-") + section;
    ASSERT_TRUE(fs::exists(out_ / (name + ".bmp"))) << output_;
    EXPECT_EQ(Shell("convert " + ShellQuote((out_ / (name + ".bmp")).string()) + " " +
                    ShellQuote((shots / ("ostrel-windows-" + name + ".png")).string())),
              0);
  }
}

}  // namespace
