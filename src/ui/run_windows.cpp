/*
 * Turns a run's events into calls on the two views, while the window rules choose buttons and
 * cursors. BuildStarted must come before BuildEnded, which reuses the has64_ it stored.
 */
#include "ui/run_windows.h"

using window_rules::RunStage;

void RunWindows::Stopped(const std::string& text) {
  main_.ShowMessageBox(text);
}

void RunWindows::BuildStarted(const RunTargets& targets) {
  has64_ = !targets.exe64.empty();
  const window_rules::RunWindowsState state =
      window_rules::RunWindowsFor(RunStage::Building, has64_);
  // BuildEnded does not undo this, whatever the outcome.
  main_.SetEnabled(false);
  main_.SetBusyCursor(state.busy);

  console_.SetCallerForm(&main_);
  console_.SetExePaths(targets.exe32, targets.exe64);
  int left = 0;
  int top = 0;
  window_rules::CentreOver(main_.Geometry(), console_.Geometry(), left, top);
  console_.MoveTo(left, top);
  // Emptied before it is shown, so lines of an earlier run never appear.
  console_.ClearLines();
  console_.SetButtons(state.buttons);
  console_.SetBusyCursor(state.busy);
  console_.ShowAndRepaint();
}

void RunWindows::BuildEnded(RunOutcome outcome) {
  // Every outcome but Succeeded, Refused included, is drawn as Failed.
  Show(window_rules::RunWindowsFor(
      outcome == RunOutcome::Succeeded ? RunStage::Succeeded : RunStage::Failed, has64_));
}

void RunWindows::Show(const window_rules::RunWindowsState& state) {
  console_.SetButtons(state.buttons);
  // Comes after SetButtons, because a button that is still disabled cannot take the focus.
  if (state.focusDismiss) console_.FocusDismiss();
  console_.SetBusyCursor(state.busy);
  main_.SetBusyCursor(state.busy);
}
