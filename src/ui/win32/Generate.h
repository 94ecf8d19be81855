// The progress console in plain Win32: the window in which a generation run shows its lines, and
// from which the new launcher is started, the log copied, and the main window given back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "project/console.h"
#include "ui/run_windows.h"
#include "ui/win32/WindowBehaviour.h"

class TGenerateForm : public Form, public LineConsole, public ConsoleWindowView {
 public:
  /// Created hidden, owned by the main window: above it, minimised with it, no taskbar button.
  explicit TGenerateForm(HWND owner);
  ~TGenerateForm() override;

  HWND List = nullptr;
  HWND DismissButton = nullptr;
  HWND CopyClipboardBtn = nullptr;
  HWND RunExe = nullptr;
  HWND RunExe64 = nullptr;

  MainWindowView* CallerForm = nullptr;  // not owned
  std::string Exe32Path;
  std::string Exe64Path;

  /// Every line of the console, in order.
  const std::vector<std::string>& Lines() const { return lines_; }

  // ConsoleWindowView (Print comes from LineConsole: format, split, AddLine per line)
  ConsoleInterface* Console() override { return this; }
  void SetCallerForm(MainWindowView* caller) override { CallerForm = caller; }
  void SetExePaths(const std::string& exe32, const std::string& exe64) override;
  window_rules::WindowRect Geometry() const override;
  void MoveTo(int left, int top) override;
  void ClearLines() override;
  void SetButtons(const window_rules::ConsoleButtons& buttons) override;
  void SetBusyCursor(bool busy) override;
  void ShowAndRepaint() override;
  void FocusDismiss() override;
  // LineConsole
  void AddLine(const std::string& line) override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate();
  void DismissButtonClick();
  void CopyClipboardBtnClick();
  void RunExeClick();
  void RunExe64Click();
  void Launch(const std::string& path);

  FontSet fonts_;
  std::vector<std::string> lines_;
  bool busy_ = false;
};

/// The program's one progress console.
extern TGenerateForm* GenerateForm;
