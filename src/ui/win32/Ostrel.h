// The main window in plain Win32: confirm that the JAR runs, choose the JAR and an optional icon,
// generate.
#pragma once

#include <windows.h>

#include <string>

#include "ui/run_windows.h"
#include "ui/settings_form.h"
#include "ui/win32/WindowBehaviour.h"

class TOstrelForm : public Form, public MainWindowView {
 public:
  /// Creates the window at its designed place, not yet shown.
  TOstrelForm();
  ~TOstrelForm() override;

  HWND AppImage = nullptr;
  HWND AppVersionLabel = nullptr;
  HWND Label2 = nullptr;
  HWND CompanyLink = nullptr;
  HWND Step1Label = nullptr;
  HWND Panel1 = nullptr;
  HWND Step1Text = nullptr;
  HWND ConfirmExeJar = nullptr;
  HWND Step2Label = nullptr;
  HWND Panel2 = nullptr;
  HWND JarFileLabel = nullptr;
  HWND JarFile = nullptr;
  HWND BrowseJarBtn = nullptr;
  HWND IconLabel = nullptr;
  HWND IconFile = nullptr;
  HWND BrowseIconBtn = nullptr;
  HWND Step3Label = nullptr;
  HWND Panel3 = nullptr;
  HWND GenExeBtn = nullptr;
  HWND ExitBtn = nullptr;
  /// Which launchers Generate builds (window_rules::kTargetsTexts).
  HWND TargetsBox = nullptr;
  HWND OpenProjectBtn = nullptr;
  HWND SaveProjectBtn = nullptr;
  HWND SettingsBtn = nullptr;

  /// Every setting Generate uses; the JAR and icon fields and the choice of launchers show
  /// three of them.
  SettingsForm Settings;

  /// Shows the window and applies the enabling rule.
  void Show(int showCommand);

  // MainWindowView
  void SetEnabled(bool enabled) override;
  void SetBusyCursor(bool busy) override;
  window_rules::WindowRect Geometry() const override;
  void ShowMessageBox(const std::string& text) override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  void FormShow();
  void ConfirmExeJarClick();
  void BrowseJarBtnClick();
  void BrowseIconBtnClick();
  void GenExeBtnClick();
  void CompanyLinkClick();
  void ExitBtnClick();
  void OpenProjectBtnClick();
  void SaveProjectBtnClick();
  void SettingsBtnClick();
  void TargetsBoxChange();
  void ApplyEnablingRule();
  /// The JAR and icon fields and the choice of launchers from Settings.
  void ShowSettings();
  /// Runs an open or save dialog for one kind of file; the chosen full path, or empty.
  std::string ChooseFile(const char* title, const char* filterName, const char* filterPattern,
                         const std::string& offered, bool save);
  void Browse(const char* title, const char* filterName, const char* filterPattern, HWND field,
              const char* key);

  FontSet fonts_;
  HICON bannerIcon_ = nullptr;
  bool busy_ = false;
};

/// The program's main window.
extern TOstrelForm* OstrelForm;
/// The folder of the file chosen last in either browse dialog; empty at start.
extern std::string LastBrowseDir;
