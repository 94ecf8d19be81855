// The settings window in plain Win32: every key of the project file on the tab of its section,
// drawn once from the settings form (ui/settings_form.h), so that a key added to the key table
// appears here with no code of its own. Each value is checked as it is typed; OK stays disabled
// while any is bad.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/settings_form.h"
#include "ui/win32/WindowBehaviour.h"

/// The window that asks for the tag of a language to add, checked as it is typed against the
/// form's tables; OK stays disabled until the tag can be taken.
class TLanguageForm : public Form {
 public:
  TLanguageForm(HWND owner, const SettingsForm& form);
  ~TLanguageForm() override;
  /// Shows the window and runs until OK or Cancel, with the owner disabled; the tag for OK, else
  /// empty.
  std::string RunModal();

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string Tag() const;
  void Check();

  const SettingsForm& form_;
  HWND owner_;
  HWND tag_ = nullptr;
  HWND fault_ = nullptr;
  HWND ok_ = nullptr;
  bool done_ = false;
  bool accepted_ = false;
  FontSet fonts_;
};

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
  // The row of a field, or (field kLanguageRow) the choice of message table.
  struct Row {
    size_t field;
    HWND label;
    HWND control;
    HWND browse;  // null but for a path
    HWND fault;
    int top;                                         // in the tab's page, before scrolling
    int height;                                      // the control's
    std::vector<std::pair<HWND, int>> buttons = {};  // more buttons on the line, and their x
  };
  static constexpr size_t kLanguageRow = static_cast<size_t>(-1);
  Row MakeLanguageRow(HFONT font, int top);
  // A message field draws what its empty text stands for, as a single-line edit's cue banner.
  static LRESULT CALLBACK MessageEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR field, DWORD_PTR self);
  void FillLanguages();
  void ShowMessages();
  void AddLanguage();
  void RemoveLanguage();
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
  HWND languages_ = nullptr;  // the choice of message table; null without a messages' tab
  std::vector<std::vector<Row>> pages_;  // the rows of each tab
  int tab_ = 0;
  int scroll_ = 0;
  bool filling_ = true;  // controls are being filled in, not changed by the user
  bool done_ = false;
  bool accepted_ = false;
  FontSet fonts_;
};
