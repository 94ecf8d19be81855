// How the desktop front ends show a generation run: the main window and the progress console as
// two small views each toolkit implements (Qt: ui/, Win32: ui/win32/), drawn from the run's events
// by the window rules. Nothing here knows a toolkit.
#pragma once

#include <string>

#include "run/generation_run.h"
#include "ui/window_rules.h"

/// What a run's windows draw of the main window.
class MainWindowView {
 public:
  /// Enables or disables the whole window (a disabled window takes no input).
  virtual void SetEnabled(bool enabled) = 0;
  /// The busy (hourglass) cursor, or the normal one.
  virtual void SetBusyCursor(bool busy) = 0;
  virtual window_rules::WindowRect Geometry() const = 0;
  /// A modal box captioned "Error" with the error icon and an OK button.
  virtual void ShowMessageBox(const std::string& text) = 0;

 protected:
  ~MainWindowView() = default;
};

/// What a run's windows draw of the progress console.
class ConsoleWindowView {
 public:
  /// The sink the run prints its progress lines to: each line appears in the console.
  virtual ConsoleInterface* Console() = 0;
  /// The window that Dismiss enables and focuses again.
  virtual void SetCallerForm(MainWindowView* caller) = 0;
  /// The launchers the Run buttons start, as full paths; empty when there is none.
  virtual void SetExePaths(const std::string& exe32, const std::string& exe64) = 0;
  virtual window_rules::WindowRect Geometry() const = 0;
  virtual void MoveTo(int left, int top) = 0;
  virtual void ClearLines() = 0;
  virtual void SetButtons(const window_rules::ConsoleButtons& buttons) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  /// Shows the window without making it modal and draws it at once.
  virtual void ShowAndRepaint() = 0;
  virtual void FocusDismiss() = 0;

 protected:
  ~ConsoleWindowView() = default;
};

/// A run's events drawn on the two windows: the run's stopping texts in the main window's box;
/// at the build's start the main window disabled, the console centred over it, emptied and
/// shown; at its end the console's buttons and both cursors as the window rules say.
class RunWindows : public RunEvents {
 public:
  RunWindows(MainWindowView& mainWindow, ConsoleWindowView& console)
      : main_(mainWindow), console_(console) {}

  ConsoleInterface* Console() override { return console_.Console(); }
  void Stopped(const std::string& text) override;
  void BuildStarted(const RunTargets& targets) override;
  void BuildEnded(RunOutcome outcome) override;

 private:
  void Show(const window_rules::RunWindowsState& state);

  MainWindowView& main_;
  ConsoleWindowView& console_;
  bool has64_ = false;
};
