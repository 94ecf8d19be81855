// The settings window in plain Win32: every key of the project file on the tab of its section,
// drawn once from the settings form (ui/settings_form.h), so that a key added to the key table
// appears here with no code of its own. Each value is checked as it is typed; OK stays disabled
// while any is bad.
#pragma once

#include <windows.h>

#include <vector>

#include "ui/settings_form.h"
#include "ui/win32/WindowBehaviour.h"

class TSettingsForm : public Form {
 public:
  /// A window owned by owner, editing a copy of form; not yet shown.
  TSettingsForm(HWND owner, const SettingsForm& form);
  ~TSettingsForm() override;

  /// Shows the window and runs until OK or Cancel, with the owner disabled; true for OK.
  bool RunModal();
  /// The edited copy.
  const SettingsForm& Form() const { return form_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    size_t field;
    HWND label;
    HWND control;
    HWND browse;  // null but for a path
    HWND fault;
    int top;     // in the tab's page, before scrolling
    int height;  // the control's
  };
  void ShowTab(int tab);
  void Layout();
  void Changed(size_t field);
  void Browse(size_t field);
  void ShowFaults();
  void Finish(bool accepted);

  SettingsForm form_;
  HWND owner_;
  HWND tabs_ = nullptr;
  HWND ok_ = nullptr;
  HWND cancel_ = nullptr;
  HWND tooltips_ = nullptr;
  HWND scrollBar_ = nullptr;  // beside the page area, shown when the tab is longer than it
  std::vector<std::vector<Row>> pages_;  // the rows of each tab
  int tab_ = 0;
  int scroll_ = 0;
  bool filling_ = true;  // controls are being filled in, not changed by the user
  bool done_ = false;
  bool accepted_ = false;
  FontSet fonts_;
};
