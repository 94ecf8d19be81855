#include "ui/win32/Generate.h"

#include <cstring>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/wide_win32.h"
#include "ui/win32/control_ids.h"
#include "ui/window_rules.h"

TGenerateForm* GenerateForm = nullptr;

namespace {

// The button panel along the bottom edge: the buttons sit at their places on it.
constexpr int kPanelTop = 416;

}  // namespace

TGenerateForm::TGenerateForm(HWND owner) {
  using namespace control_ids;
  // Dialog border, not resizable, a caption without buttons and no system menu.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  Create(L"TGenerateForm", reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
         platform::Wide(window_rules::kConsoleCaption), style, WS_EX_DLGMODALFRAME, 323, 242, 631,
         457, owner);
  const HFONT font = fonts_.Get(DesignFont());
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  List = AddControl(L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL,
                    WS_EX_CLIENTEDGE, 0, 0, 631, kPanelTop, kList);
  // The log of a long run must not be cut at the edit control's default limit.
  SendMessageW(List, EM_SETLIMITTEXT, 0, 0);
  auto button = [&](const wchar_t* caption, int x, int width, int id, DWORD kind) {
    HWND control = AddControl(L"BUTTON", caption, kind | WS_TABSTOP | WS_DISABLED, 0, x,
                              kPanelTop + 8, width, 25, id);
    return control;
  };
  DismissButton = button(L"&Dismiss", 102, 75, kDismissButton, BS_DEFPUSHBUTTON);
  CopyClipboardBtn = button(L"&Copy to clipboard", 183, 113, kCopyClipboardBtn, BS_PUSHBUTTON);
  RunExe = button(L"&Run 32-bit EXE", 302, 110, kRunExe, BS_PUSHBUTTON);
  RunExe64 = button(L"Run &64-bit EXE", 418, 110, kRunExe64, BS_PUSHBUTTON);
  for (HWND control : {List, DismissButton, CopyClipboardBtn, RunExe, RunExe64}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  FormCreate();
}

TGenerateForm::~TGenerateForm() = default;

void TGenerateForm::FormCreate() {
  UseSystemFontFace(hwnd_, fonts_);
}

void TGenerateForm::SetExePaths(const std::string& exe32, const std::string& exe64) {
  Exe32Path = exe32;
  Exe64Path = exe64;
}

window_rules::WindowRect TGenerateForm::Geometry() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return window_rules::WindowRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void TGenerateForm::MoveTo(int left, int top) {
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TGenerateForm::ClearLines() {
  lines_.clear();
  SetWindowTextW(List, L"");
}

void TGenerateForm::SetButtons(const window_rules::ConsoleButtons& buttons) {
  // Dismiss last: once it is usable, the other buttons already show the run's end.
  EnableWindow(CopyClipboardBtn, buttons.copy);
  EnableWindow(RunExe, buttons.run32);
  EnableWindow(RunExe64, buttons.run64);
  EnableWindow(DismissButton, buttons.dismiss);
}

void TGenerateForm::SetBusyCursor(bool busy) {
  busy_ = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void TGenerateForm::ShowAndRepaint() {
  ShowWindow(hwnd_, SW_SHOW);
  // The run keeps the thread until it ends: draw the window and its controls once, now.
  RedrawWindow(hwnd_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TGenerateForm::AddLine(const std::string& line) {
  std::wstring text = platform::Wide(line);
  if (!lines_.empty()) text.insert(0, L"\r\n");
  lines_.push_back(line);
  int end = GetWindowTextLengthW(List);
  SendMessageW(List, EM_SETSEL, end, end);
  SendMessageW(List, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void TGenerateForm::FocusDismiss() {
  SetFocus(DismissButton);
}

void TGenerateForm::DismissButtonClick() {
  ShowWindow(hwnd_, SW_HIDE);
  if (CallerForm == nullptr) return;
  CallerForm->SetEnabled(true);
  // The main window gets the focus back on the control that had it.
  HWND caller = GetWindow(hwnd_, GW_OWNER);
  if (caller != nullptr) SetActiveWindow(caller);
}

void TGenerateForm::CopyClipboardBtnClick() {
  std::wstring text = platform::Wide(window_rules::ClipboardText(lines_));
  if (!OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory != nullptr) {
    void* target = GlobalLock(memory);
    if (target != nullptr) {
      std::memcpy(target, text.c_str(), bytes);
      GlobalUnlock(memory);
    }
    // Once placed, the clipboard owns the memory.
    if (target == nullptr || SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

void TGenerateForm::RunExeClick() {
  Launch(Exe32Path);
}

void TGenerateForm::RunExe64Click() {
  Launch(Exe64Path);
}

void TGenerateForm::Launch(const std::string& path) {
  // Started in the current folder (the JAR's folder since the last run) and not waited for, so
  // every click starts another instance.
  bool started = !path.empty() && platform::StartDetached(path, {path}, platform::CurrentFolder());
  if (!started) {
    MessageBoxW(hwnd_, platform::Wide(window_rules::kCannotLaunchText).c_str(), L"Error",
                MB_OK | MB_ICONERROR);
  }
}

LRESULT TGenerateForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace control_ids;
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) break;
      switch (LOWORD(wParam)) {
        case kDismissButton:
          DismissButtonClick();
          return 0;
        case kCopyClipboardBtn:
          CopyClipboardBtnClick();
          return 0;
        case kRunExe:
          RunExeClick();
          return 0;
        case kRunExe64:
          RunExe64Click();
          return 0;
        case IDOK:  // Enter: the default button, when it is enabled
          if (IsWindowEnabled(DismissButton)) DismissButtonClick();
          return 0;
        default:
          break;
      }
      break;
    case DM_GETDEFID:
      return MAKELRESULT(kDismissButton, DC_HASDEFID);
    case WM_CTLCOLORSTATIC:
      // The read-only log keeps the white of a text box.
      if (reinterpret_cast<HWND>(lParam) == List) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SETCURSOR:
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // No caption buttons: the way back to the main window is Dismiss.
      return 0;
    default:
      break;
  }
  return Form::HandleMessage(message, wParam, lParam);
}
