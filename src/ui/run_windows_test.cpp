// A run's events drawn on two recording windows: what each window is told, in order, without a
// toolkit or a display. The run itself is tested in run/generation_run_test.cpp.
#include "ui/run_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using window_rules::ConsoleButtons;
using window_rules::WindowRect;

// Records every call on either window, in order, as one text each: the main window's side is this
// class, the console's side is ConsoleSide below, writing to the same record.
class RecordingWindows : public MainWindowView, public LineConsole {
 public:
  // Both sides append here, so a test can check the order of calls across the two windows, not
  // just within one.
  std::vector<std::string> events;
  std::vector<std::string> lines;
  std::vector<std::string> boxes;
  // All start enabled, so a missing SetButtons call would leave a state that the building stage
  // never sets.
  ConsoleButtons buttons{.dismiss = true, .copy = true, .run32 = true, .run64 = true};
  bool mainEnabled = true;
  // A start value other than empty tells a path that was passed as empty from one that was never
  // passed.
  std::string exe32 = "unset";
  std::string exe64 = "unset";
  WindowRect mainRect{100, 50, 505, 500};
  // Wider than the main window, so centring has to handle a negative offset.
  WindowRect consoleRect{0, 0, 637, 486};

  void SetEnabled(bool enabled) override {
    mainEnabled = enabled;
    events.push_back(enabled ? "main enable" : "main disable");
  }
  void SetBusyCursor(bool busy) override { events.push_back(busy ? "main busy" : "main normal"); }
  WindowRect Geometry() const override { return mainRect; }
  void ShowMessageBox(const std::string& text) override {
    boxes.push_back(text);
    events.push_back("box");
  }
  void AddLine(const std::string& line) override {
    lines.push_back(line);
    events.push_back("line");
  }
};

// Keeps no state of its own: each setter writes through to the shared record, and MoveTo changes
// the rectangle that Geometry returns.
class ConsoleSide : public ConsoleWindowView {
 public:
  explicit ConsoleSide(RecordingWindows& w) : w_(w) {}
  // The recorder is also the line sink, so printed text ends up in its AddLine.
  ConsoleInterface* Console() override { return &w_; }
  void SetCallerForm(MainWindowView* caller) override {
    w_.events.push_back(caller == &w_ ? "caller main" : "caller ?");
  }
  void SetExePaths(const std::string& a, const std::string& b) override {
    w_.exe32 = a;
    w_.exe64 = b;
    w_.events.push_back("exe paths");
  }
  WindowRect Geometry() const override { return w_.consoleRect; }
  void MoveTo(int left, int top) override {
    w_.consoleRect.left = left;
    w_.consoleRect.top = top;
    w_.events.push_back("move");
  }
  void ClearLines() override {
    w_.lines.clear();
    w_.events.push_back("clear");
  }
  void SetButtons(const ConsoleButtons& b) override {
    w_.buttons = b;
    // Four digits in the order dismiss, copy, run32, run64: "1110" means everything but the 64-bit
    // Run button.
    w_.events.push_back("buttons " + std::to_string(b.dismiss) + std::to_string(b.copy) +
                        std::to_string(b.run32) + std::to_string(b.run64));
  }
  void SetBusyCursor(bool busy) override {
    w_.events.push_back(busy ? "console busy" : "console normal");
  }
  void ShowAndRepaint() override { w_.events.push_back("show"); }
  void FocusDismiss() override { w_.events.push_back("focus dismiss"); }

 private:
  RecordingWindows& w_;
};

// The member order matters: console_ refers to windows_, and run_ to both, so each is built after
// what it uses.
class RunWindowsTest : public ::testing::Test {
 protected:
  RecordingWindows windows_;
  ConsoleSide console_{windows_};
  RunWindows run_{windows_, console_};
};

TEST_F(RunWindowsTest, ABuiltRunShowsTheConsoleOverTheDisabledMainWindowThenItsButtons) {
  // Put in directly, without an event, so that only ClearLines can remove it.
  windows_.lines.push_back("a line of an earlier run that must go");

  run_.BuildStarted(RunTargets{"/work/app.exe", ""});
  // The line break must yield two lines, and the "%s" inside the argument must come out as it is,
  // not be formatted again.
  run_.Console()->Print("Generating %s\nDone", "100%s");
  run_.BuildEnded(RunOutcome::Succeeded);

  // The whole sequence is compared, so an extra or swapped call fails too. The two "line" entries
  // fall after "show", as printing happens while the console is visible.
  EXPECT_EQ(
      windows_.events,
      (std::vector<std::string>{"main disable", "main busy", "caller main", "exe paths", "move",
                                "clear", "buttons 0000", "console busy", "show", "line", "line",
                                "buttons 1110", "focus dismiss", "console normal", "main normal"}));
  EXPECT_EQ(windows_.lines, (std::vector<std::string>{"Generating 100%s", "Done"}));
  EXPECT_EQ(windows_.exe32, "/work/app.exe");
  EXPECT_EQ(windows_.exe64, "");
  EXPECT_FALSE(windows_.mainEnabled);  // until Dismiss
  // 505 - 637 is -132, half of it -66, so the left edge lands at 34, left of the main window's
  // 100. The top is 50 + 7 = 57.
  EXPECT_EQ(windows_.consoleRect.left, 100 + (505 - 637) / 2);
  EXPECT_EQ(windows_.consoleRect.top, 50 + (500 - 486) / 2);
  EXPECT_TRUE(windows_.boxes.empty());
}

TEST_F(RunWindowsTest, ASixtyFourBitLauncherEnablesItsRunButton) {
  run_.BuildStarted(RunTargets{"/w/app.exe", "/w/app-x64.exe"});
  run_.BuildEnded(RunOutcome::Succeeded);

  // The difference from the test above is the second path: a non-empty exe64 turns the last flag
  // on.
  EXPECT_EQ(windows_.buttons, (ConsoleButtons{true, true, true, true}));
  EXPECT_EQ(windows_.exe64, "/w/app-x64.exe");
}

TEST_F(RunWindowsTest, AFailedOrRefusedBuildLeavesOnlyDismissAndNoFocusMove) {
  // A 64-bit launcher is named in both rounds, to show that a build without success keeps even its
  // Run button off.
  for (RunOutcome outcome : {RunOutcome::Failed, RunOutcome::Refused}) {
    windows_.events.clear();
    run_.BuildStarted(RunTargets{"/w/app.exe", "/w/app-x64.exe"});
    // Drops what BuildStarted recorded, so the comparison below covers the end of the build alone.
    windows_.events.clear();

    run_.BuildEnded(outcome);

    // An exact match, so a "focus dismiss" entry would fail the test.
    EXPECT_EQ(windows_.events,
              (std::vector<std::string>{"buttons 1000", "console normal", "main normal"}));
    EXPECT_FALSE(windows_.mainEnabled);
  }
}

TEST_F(RunWindowsTest, AStoppedRunShowsItsTextInABoxAndTouchesNothingElse) {
  run_.Stopped("Unable to parse executable JAR file.");

  EXPECT_EQ(windows_.boxes, std::vector<std::string>{"Unable to parse executable JAR file."});
  // The box is the sole event: no cursor change, no disabling and no call on the console, since a
  // stopped run has not reached BuildStarted.
  EXPECT_EQ(windows_.events, std::vector<std::string>{"box"});
  EXPECT_TRUE(windows_.mainEnabled);
}

}  // namespace
