// Window behaviour shared by the main window and the progress console on Windows: the window
// procedure of a form, the designed fonts with the system's face, minimise and restore, keyboard
// cues, and the banner. The decisions themselves are the front ends' common ones (window_rules).
//
// A plain Win32 program has no hidden application window: the main window, created with the
// app-window style, has the program's one taskbar button, and the console, owned by the main
// window, has none. So there is no application button to hide.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

/// A top-level window whose messages go to a member function. An exception that leaves a handler
/// is shown in a box and the message loop goes on.
class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  HWND Handle() const { return hwnd_; }

 protected:
  virtual ~Form();
  /// Registers the class (once) and creates the window with the given client size; owner may be
  /// null.
  void Create(const wchar_t* className, HBRUSH background, const std::wstring& caption, DWORD style,
              DWORD exStyle, int left, int top, int clientWidth, int clientHeight, HWND owner);
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  /// A child control at its designed place.
  HWND AddControl(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                  int x, int y, int width, int height, int id);
  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The control that had the focus when the window was last deactivated, given it back on return.
  HWND lastFocus_ = nullptr;
};

/// Fonts a window's controls use; released with the window.
class FontSet {
 public:
  FontSet() = default;
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
  ~FontSet();
  /// The font of that description, made once.
  HFONT Get(const LOGFONTW& font);

 private:
  std::vector<std::pair<LOGFONTW, HFONT>> fonts_;
};

/// The designed font: "MS Sans Serif" at 8 points (height -11 at 96 dots per inch).
LOGFONTW DesignFont(bool bold = false, bool underline = false, int height = -11);

/// Puts face into font's face name, cut to the room the record has.
void SetFaceName(LOGFONTW& font, const std::wstring& face);

/// The face name of the desktop's icon-title font; empty when the system does not say.
std::wstring IconTitleFontFace();

/// Gives every child control of window, recursively, the face of the icon-title font, keeping
/// its size and style; the window's own font is not changed.
void UseSystemFontFace(HWND window, FontSet& fonts);

/// The main window's handling of WM_SYSCOMMAND: minimise and restore act on the main window
/// itself. False when the command is left to the default handling.
bool HandleSysCommand(HWND mainWindow, WPARAM command);

/// Run for every key press that may be a shortcut: shows focus rectangles (Tab) or accelerator
/// underlines (Alt held) in the active window. The key goes on to its normal processing.
void ShowKeyboardCues(WPARAM keyCode, LPARAM keyData);

/// Draws the main window's banner into area.
void DrawBanner(HDC dc, const RECT& area, HICON icon);
