/*
 * Runs the message plumbing that every top-level window here derives from, plus the font, keyboard
 * and banner drawing helpers those windows share. Create passes the object to Windows as the
 * creation parameter; WindowProc stores it with the window and from then on routes messages to the
 * virtual HandleMessage. Fonts go through a FontSet, which owns the handles it makes, and
 * UseSystemFontFace swaps the face on controls that already exist, so it has to run after they are
 * added.
 */
#include "ui/win32/WindowBehaviour.h"

#include <cstring>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/wide_win32.h"
#include "ui/window_rules.h"

// By now the derived part is gone, so the stored pointer is cleared first: messages sent during
// DestroyWindow then take the default path in WindowProc. IsWindow covers a window that was
// already destroyed, for instance together with its owner.
Form::~Form() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

// HandleMessage already runs while CreateWindowExW is working, so an override must cope with
// controls that are not made yet. The background counts only when the class name is first
// registered; later windows of that class share it.
void Form::Create(const wchar_t* className, HBRUSH background, const std::wstring& caption,
                  DWORD style, DWORD exStyle, int left, int top, int clientWidth, int clientHeight,
                  HWND owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  if (!GetClassInfoExW(instance, className, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Form::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    RegisterClassExW(&windowClass);
  }
  // The frame grows outwards from the client area, so left and top turn negative and the outer
  // size is the difference of the edges, not right and bottom alone.
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  hwnd_ = CreateWindowExW(exStyle, className, caption.c_str(), style, left, top,
                          frame.right - frame.left, frame.bottom - frame.top, owner, nullptr,
                          instance, this);
  if (hwnd_ == nullptr) {
    throw std::runtime_error("The window could not be created (error " +
                             std::to_string(GetLastError()) + ").");
  }
}

HWND Form::AddControl(const wchar_t* className, const std::wstring& text, DWORD style,
                      DWORD exStyle, int x, int y, int width, int height, int id) {
  // For a child window the menu parameter carries the control id. The parent is hwnd_, so Create
  // must have run.
  return CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y,
                         width, height, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

// Overrides need to pass WM_ACTIVATE on to this method, or the focus is not remembered.
LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
        SetFocus(lastFocus_);
        // Returning here skips the default handling, which would move the focus to the window
        // itself. A destroyed or disabled control falls through to that default.
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* form = static_cast<Form*>(create->lpCreateParams);
    // Set before CreateWindowExW returns, so that handlers running during creation can use hwnd_.
    // Messages that precede WM_NCCREATE find no pointer and get the default handling.
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // No exception may cross the system's code that called us: show it and carry on.
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& failure) {
    MessageBoxW(hwnd, platform::Wide(failure.what()).c_str(),
                platform::Wide(window_rules::kMainCaption).c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    MessageBoxW(hwnd, L"", platform::Wide(window_rules::kMainCaption).c_str(),
                MB_OK | MB_ICONERROR);
  }
  // A message whose handler threw counts as answered with 0; for WM_NCCREATE that makes the
  // creation fail.
  return 0;
}

FontSet::~FontSet() {
  for (auto& entry : fonts_) DeleteObject(entry.second);
}

// Compares the whole record byte for byte, so leftover characters behind the face name's
// terminator make a separate font. The set keeps ownership of the handle; a failed creation
// returns null and is tried again next time.
HFONT FontSet::Get(const LOGFONTW& font) {
  for (auto& entry : fonts_) {
    if (std::memcmp(&entry.first, &font, sizeof font) == 0) return entry.second;
  }
  HFONT made = CreateFontIndirectW(&font);
  if (made != nullptr) fonts_.emplace_back(font, made);
  return made;
}

LOGFONTW DesignFont(bool bold, bool underline, int height) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  SetFaceName(font, L"MS Sans Serif");
  return font;
}

void SetFaceName(LOGFONTW& font, const std::wstring& face) {
  // Keeps at most 31 characters and the terminator; without _TRUNCATE a longer name would be
  // treated as an invalid parameter.
  wcsncpy_s(font.lfFaceName, LF_FACESIZE, face.c_str(), _TRUNCATE);
}

std::wstring IconTitleFontFace() {
  LOGFONTW iconTitle{};
  if (!SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof iconTitle, &iconTitle, 0)) {
    return std::wstring();
  }
  return iconTitle.lfFaceName;
}

namespace {

// Passed by address through EnumChildWindows, which finishes before it returns, so a local of the
// caller is enough.
struct FaceChange {
  std::wstring face;
  FontSet* fonts;
};

BOOL CALLBACK ChangeFace(HWND child, LPARAM parameter) {
  auto* change = reinterpret_cast<FaceChange*>(parameter);
  auto current = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
  // A control without a font of its own reports null and starts from the designed font.
  LOGFONTW font = DesignFont();
  if (current != nullptr) GetObjectW(current, sizeof font, &font);
  SetFaceName(font, change->face);
  // The control does not own its font, so the previous handle is left to its holder. FALSE means
  // no immediate redraw.
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(change->fonts->Get(font)), FALSE);
  return TRUE;
}

}  // namespace

void UseSystemFontFace(HWND window, FontSet& fonts) {
  FaceChange change{IconTitleFontFace(), &fonts};
  if (change.face.empty()) return;
  // EnumChildWindows visits the children's children too.
  EnumChildWindows(window, &ChangeFace, reinterpret_cast<LPARAM>(&change));
}

bool HandleSysCommand(HWND mainWindow, WPARAM command) {
  switch (window_rules::SysCommandFor(command)) {
    case window_rules::SysCommandAction::Minimize:
      ShowWindow(mainWindow, SW_MINIMIZE);
      return true;
    case window_rules::SysCommandAction::Restore:
      ShowWindow(mainWindow, SW_RESTORE);
      return true;
    case window_rules::SysCommandAction::None:
      break;
  }
  return false;
}

void ShowKeyboardCues(WPARAM keyCode, LPARAM keyData) {
  HWND active = GetActiveWindow();
  if (active == nullptr) return;
  for (uint32_t cue : window_rules::KeyboardCuesFor(static_cast<unsigned>(keyCode),
                                                    static_cast<uint32_t>(keyData))) {
    // Each cue packs an action and its flags into one wParam; the system passes the change down to
    // the child windows.
    SendMessageW(active, WM_UPDATEUISTATE, cue, 0);
  }
}

void DrawBanner(HDC dc, const RECT& area, HICON icon) {
  // A diagonal-looking blend from deep blue to teal, one column at a time.
  const int width = area.right - area.left;
  for (int x = 0; x < width; ++x) {
    auto blend = [&](int from, int to) {
      // The last column lands exactly on the end colour, and a width of 1 avoids dividing by zero.
      // With width 101 and x 50, red is 15 + 13 * 50 / 100 = 21.
      return from + (to - from) * x / (width > 1 ? width - 1 : 1);
    };
    HBRUSH column = CreateSolidBrush(RGB(blend(0x0f, 0x1c), blend(0x2f, 0x6e), blend(0x4a, 0x8c)));
    RECT strip{area.left + x, area.top, area.left + x + 1, area.bottom};
    FillRect(dc, &strip, column);
    // One brush per column is made at every paint, so each must be released here or the process
    // runs out of GDI handles.
    DeleteObject(column);
  }
  const int height = area.bottom - area.top;
  if (icon != nullptr) {
    // Centres the icon vertically: a banner 72 high leaves 12 pixels above and below.
    DrawIconEx(dc, area.left + 22, area.top + (height - 48) / 2, icon, 48, 48, 0, nullptr,
               DI_NORMAL);
  }
  std::wstring face = IconTitleFontFace();
  LOGFONTW titleFont = DesignFont(true, false, -24);
  LOGFONTW subtitleFont = DesignFont(false, false, -13);
  if (!face.empty()) {
    SetFaceName(titleFont, face);
    SetFaceName(subtitleFont, face);
  }
  HFONT title = CreateFontIndirectW(&titleFont);
  HFONT subtitle = CreateFontIndirectW(&subtitleFont);
  int savedDc = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, title);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT titleArea{area.left + 88, area.top + 12, area.right - 12, area.top + 44};
  DrawTextW(dc, L"Korvane Ostrel", -1, &titleArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, subtitle);
  SetTextColor(dc, RGB(0xcf, 0xe6, 0xee));
  RECT subtitleArea{area.left + 89, area.top + 44, area.right - 12, area.top + 66};
  DrawTextW(dc, L"Executable JAR  \x2192  native Windows launcher", -1, &subtitleArea,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  // Puts the earlier font, colour and background mode back. This must come before the deletions,
  // because a font still selected into a device context must not be deleted.
  RestoreDC(dc, savedDc);
  DeleteObject(title);
  DeleteObject(subtitle);
}
