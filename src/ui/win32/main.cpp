// ostrel.exe: the desktop application on Windows. It takes no command-line arguments and keeps no
// settings.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <exception>

#include "platform/wide_win32.h"
#include "run/report_failure.h"
#include "ui/win32/Generate.h"
#include "ui/win32/Ostrel.h"
#include "ui/win32/WindowBehaviour.h"
#include "ui/window_rules.h"

namespace {

void ShowErrorBoxInWindow(const std::string& text) {
  MessageBoxW(GetActiveWindow(), platform::Wide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

void ShowStartFailure(const std::wstring& text) {
  MessageBoxW(nullptr, text.c_str(), platform::Wide(window_rules::kMainCaption).c_str(),
              MB_OK | MB_ICONERROR);
}

// Runs until the main window is gone. Keys reach the keyboard cues first, then the window's
// dialog keys (Tab, Enter, mnemonics), then their control.
void RunMessageLoop() {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
      ShowKeyboardCues(message.wParam, message.lParam);
    }
    HWND window = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (window != nullptr && IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  try {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    SetErrorBoxHandler(&ShowErrorBoxInWindow);

    TOstrelForm mainWindow;
    OstrelForm = &mainWindow;
    TGenerateForm console(mainWindow.Handle());  // hidden until the first run
    GenerateForm = &console;

    mainWindow.Show(showCommand);
    RunMessageLoop();
    GenerateForm = nullptr;
    OstrelForm = nullptr;
  } catch (const std::exception& failure) {
    ShowStartFailure(platform::Wide(failure.what()));
  } catch (...) {
    ShowStartFailure(std::wstring());
  }
  return 0;
}
