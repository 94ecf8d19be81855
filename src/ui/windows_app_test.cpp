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

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/virtual_display.h"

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

// "key value" lines, one per key.
std::map<std::string, std::string> ParseReport(const std::string& text) {
  std::map<std::string, std::string> report;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t space = line.find(' ');
    if (space != std::string::npos) report[line.substr(0, space)] = line.substr(space + 1);
  }
  return report;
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

TEST(WindowsDesktopApp, GeneratesALauncherThroughTheWindowsUnderWine) {
  const fs::path app = Setting("OSTREL_WINDOWS_APP_DIR", OSTREL_WINDOWS_APP_DIR);
  const fs::path driver = Setting("OSTREL_UI_DRIVER", OSTREL_UI_DRIVER);
  for (const fs::path& needed : {app / "ostrel.exe", app / "w32" / "windres.exe",
                                 app / "w32" / "ld.exe", driver, fs::path(OSTREL_WINE64)}) {
    if (!fs::exists(needed)) {
      GTEST_SKIP() << "Missing " << needed
                   << ": build the Windows installation first (make windows).";
    }
  }

  testing_support::VirtualDisplay display;
  ASSERT_TRUE(display.Start()) << "Xvfb could not be started on a free display";
  const fs::path work = fs::path(OSTREL_BINARY_DIR) / "test-work" / "windows-app";
  const fs::path prefix = work / "wineprefix";
  // wine draws the windows' frames and captions itself (there is no window manager on Xvfb).
  std::string wine = "DISPLAY=" + display.Name() + " WINEPREFIX=" + ShellQuote(prefix.string()) +
                     " WINEDEBUG=-all " + ShellQuote(OSTREL_WINE64);
  if (!fs::exists(prefix / "system.reg")) {
    fs::create_directories(prefix);
    ASSERT_EQ(Shell(wine + " wineboot -i >/dev/null 2>&1"), 0);
    ASSERT_EQ(Shell(wine + " reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f "
                           ">/dev/null 2>&1"),
              0);
  }

  // A real JAR in a folder whose name no ANSI code page holds.
  const fs::path folder = work / "Пример ü";
  fs::remove_all(folder);
  fs::create_directories(folder / "content");
  testing_support::WriteWholeFile((folder / "content" / "readme.txt").string(), "hello\n");
  testing_support::WriteWholeFile((folder / "manifest.mf").string(),
                                  "Main-Class: org.example.hello.Main\nClass-Path: lib/util.jar\n");
  ASSERT_EQ(Shell("cd " + ShellQuote(folder.string()) +
                  " && jar cfm hello.jar manifest.mf -C content . 2>&1"),
            0);
  fs::copy_file(app / "res" / "icon.ico", folder / "hello.ico");
  const fs::path out = work / "out";
  fs::remove_all(out);
  fs::create_directories(out);

  std::string output = CommandOutput(
      "timeout 600 env " + wine + " " + ShellQuote(driver.string()) + " " +
      ShellQuote(WinePath(app / "ostrel.exe")) + " " +
      ShellQuote(WinePath(folder / "hello.jar")) + " " +
      ShellQuote(WinePath(folder / "hello.ico")) + " " + ShellQuote(WinePath(out)) + " 2>/dev/null");
  std::map<std::string, std::string> report = ParseReport(output);
  ASSERT_EQ(report.count("failed"), 0u) << output;

  // The main window: Step 2 and Generate follow the box and the JAR, as on every host.
  EXPECT_EQ(report["console-visible-at-start"], "0") << output;
  EXPECT_EQ(report["start-browse-generate"], "0 0") << output;
  EXPECT_EQ(report["confirmed-browse-generate"], "1 0") << output;
  EXPECT_EQ(report["jar-field"], WinePath(folder / "hello.jar")) << output;
  EXPECT_EQ(report["icon-field"], WinePath(folder / "hello.ico")) << output;
  EXPECT_EQ(report["chosen-browse-generate"], "1 1") << output;

  // After the run: main window disabled until Dismiss; Dismiss, Copy and Run 32-bit enabled.
  EXPECT_EQ(report["main-enabled-after-run"], "0") << output;
  EXPECT_EQ(report["console-buttons"], "1 1 1 0") << output;
  // Centred over the main window: the centres differ by at most the truncated halves.
  std::istringstream offset(report["centre-offset"]);
  int dx = 99;
  int dy = 99;
  offset >> dx >> dy;
  EXPECT_LE(std::abs(dx), 1) << output;
  EXPECT_LE(std::abs(dy), 1) << output;

  std::vector<std::string> console = Lines(ReadWholeFile((out / "console.txt").string()));
  ASSERT_FALSE(console.empty()) << output;
  EXPECT_EQ(console.front(), "Generating executable ...");
  EXPECT_NE(std::find(console.begin(), console.end(), "Processing icon ..."), console.end());
  EXPECT_EQ(console.back(),
            "Korvane executable generated: " + WinePath(folder / "hello.exe"));
  // The clipboard holds every line in order (wine's clipboard may hand CR LF back as LF).
  EXPECT_EQ(Lines(ReadWholeFile((out / "clipboard.txt").string())), console);
  EXPECT_EQ(ReadWholeFile((folder / "hello.exe").string()).substr(0, 2), "MZ");

  EXPECT_EQ(report["after-dismiss-console-main"], "0 1") << output;
  EXPECT_EQ(report["exit-code"], "0") << output;

  // The pictures for the guide.
  const fs::path shots = fs::path(OSTREL_SOURCE_DIR) / "docs" / "screenshots";
  for (auto [bitmap, png] : {std::pair{"main.bmp", "ostrel-windows-main.png"},
                             std::pair{"console.bmp", "ostrel-windows-console.png"}}) {
    ASSERT_TRUE(fs::exists(out / bitmap)) << output;
    EXPECT_EQ(Shell("convert " + ShellQuote((out / bitmap).string()) + " " +
                    ShellQuote((shots / png).string())),
              0);
  }
}

}  // namespace
