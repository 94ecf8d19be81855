/* The window and drawing functions of user32 and gdi32, loaded on first use instead of imported:
 * user32 is costly to start, and a launcher that shows no window never loads it. The error
 * dialog, the message boxes, bringing another instance to the front and the splash screen all
 * take their functions from this one table. */
#ifndef OSTREL_LAUNCHER_WINDOW_API_H
#define OSTREL_LAUNCHER_WINDOW_API_H

#include <windows.h>

typedef struct {
  /* user32 */
  INT_PTR(WINAPI* DialogBoxParamW)(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
  BOOL(WINAPI* SetDlgItemTextW)(HWND, int, LPCWSTR);
  UINT(WINAPI* GetDlgItemTextW)(HWND, int, LPWSTR, int);
  HICON(WINAPI* LoadIconW)(HINSTANCE, LPCWSTR);
  LRESULT(WINAPI* SendDlgItemMessageW)(HWND, int, UINT, WPARAM, LPARAM);
  BOOL(WINAPI* EndDialog)(HWND, INT_PTR);
  int(WINAPI* MessageBoxW)(HWND, LPCWSTR, LPCWSTR, UINT);
  BOOL(WINAPI* EnumWindows)(WNDENUMPROC, LPARAM);
  DWORD(WINAPI* GetWindowThreadProcessId)(HWND, LPDWORD);
  BOOL(WINAPI* IsWindowVisible)(HWND);
  HWND(WINAPI* GetWindow)(HWND, UINT);
  BOOL(WINAPI* IsIconic)(HWND);
  BOOL(WINAPI* ShowWindow)(HWND, int);
  BOOL(WINAPI* SetForegroundWindow)(HWND);
  ATOM(WINAPI* RegisterClassW)(const WNDCLASSW*);
  HWND(WINAPI* CreateWindowExW)
  (DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID);
  LRESULT(WINAPI* DefWindowProcW)(HWND, UINT, WPARAM, LPARAM);
  BOOL(WINAPI* DestroyWindow)(HWND);
  int(WINAPI* GetSystemMetrics)(int);
  HDC(WINAPI* GetDC)(HWND);
  int(WINAPI* ReleaseDC)(HWND, HDC);
  BOOL(WINAPI* UpdateLayeredWindow)
  (HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
  DWORD(WINAPI* MsgWaitForMultipleObjects)(DWORD, const HANDLE*, BOOL, DWORD, DWORD);
  BOOL(WINAPI* PeekMessageW)(MSG*, HWND, UINT, UINT, UINT);
  LRESULT(WINAPI* DispatchMessageW)(const MSG*);
  /* gdi32 */
  HDC(WINAPI* CreateCompatibleDC)(HDC);
  HBITMAP(WINAPI* CreateDIBSection)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD);
  HGDIOBJ(WINAPI* SelectObject)(HDC, HGDIOBJ);
  BOOL(WINAPI* DeleteObject)(HGDIOBJ);
  BOOL(WINAPI* DeleteDC)(HDC);
} window_api_t;

/// The functions; usable once window_api_load has returned 1.
extern window_api_t window_api;

/// Loads every function of window_api on the first call. Returns 1 when all were found, else 0;
/// later calls give the same answer without loading again.
int window_api_load(void);

/// The first visible top-level window of process `process` other than `skip` (may be null), in
/// the order of the windows on the screen (the topmost first); with `unowned`, only a window
/// without an owner counts. Null when there is none. Needs window_api loaded.
HWND window_find(DWORD process, HWND skip, int unowned);

#endif
