#include "splash.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "launcher_contract.h"
#include "log.h"
#include "resources.h"
#include "splash_bitmap.h"
#include "wtext.h"

/* The window and drawing functions, loaded only when there is a splash screen: a launcher
 * without one never loads the window library. Names and slots are in the same order. */
static const char splash_function_names[] =
    "RegisterClassW\0CreateWindowExW\0DefWindowProcW\0DestroyWindow\0ShowWindow\0"
    "GetSystemMetrics\0GetDC\0ReleaseDC\0UpdateLayeredWindow\0MsgWaitForMultipleObjects\0"
    "PeekMessageW\0DispatchMessageW\0EnumWindows\0GetWindowThreadProcessId\0IsWindowVisible\0"
    "\0CreateCompatibleDC\0CreateDIBSection\0SelectObject\0DeleteObject\0DeleteDC\0";
static struct {
  ATOM(WINAPI* RegisterClassW)(const WNDCLASSW*);
  HWND(WINAPI* CreateWindowExW)
  (DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID);
  LRESULT(WINAPI* DefWindowProcW)(HWND, UINT, WPARAM, LPARAM);
  BOOL(WINAPI* DestroyWindow)(HWND);
  BOOL(WINAPI* ShowWindow)(HWND, int);
  int(WINAPI* GetSystemMetrics)(int);
  HDC(WINAPI* GetDC)(HWND);
  int(WINAPI* ReleaseDC)(HWND, HDC);
  BOOL(WINAPI* UpdateLayeredWindow)
  (HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
  DWORD(WINAPI* MsgWaitForMultipleObjects)(DWORD, const HANDLE*, BOOL, DWORD, DWORD);
  BOOL(WINAPI* PeekMessageW)(MSG*, HWND, UINT, UINT, UINT);
  LRESULT(WINAPI* DispatchMessageW)(const MSG*);
  BOOL(WINAPI* EnumWindows)(WNDENUMPROC, LPARAM);
  DWORD(WINAPI* GetWindowThreadProcessId)(HWND, DWORD*);
  BOOL(WINAPI* IsWindowVisible)(HWND);
  HDC(WINAPI* CreateCompatibleDC)(HDC);
  HBITMAP(WINAPI* CreateDIBSection)(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD);
  HGDIOBJ(WINAPI* SelectObject)(HDC, HGDIOBJ);
  BOOL(WINAPI* DeleteObject)(HGDIOBJ);
  BOOL(WINAPI* DeleteDC)(HDC);
} api;

static HANDLE splash_thread;
static HANDLE splash_stop;

/* Fills `api` from user32, then (after the empty name) gdi32. */
static int load_functions(void) {
  HMODULE module = LoadLibraryW(L"user32.dll");
  const char* name = splash_function_names;
  for (char* slot = (char*)&api; slot < (char*)&api + sizeof api; name += strlen(name) + 1) {
    if (!*name) {
      module = LoadLibraryW(L"gdi32.dll");
      continue;
    }
    FARPROC function = module ? GetProcAddress(module, name) : NULL;
    if (!function) return 0;
    memcpy(slot, &function, sizeof function);
    slot += sizeof function;
  }
  return 1;
}

typedef struct {
  HWND splash;
  DWORD process;
  HWND found;
} window_search_t;

/* Stops at a visible top-level window of this process other than the splash screen. */
static BOOL CALLBACK find_application_window(HWND window, LPARAM context) {
  window_search_t* search = (window_search_t*)context;
  DWORD process = 0;
  api.GetWindowThreadProcessId(window, &process);
  if (process != search->process || window == search->splash || !api.IsWindowVisible(window))
    return TRUE;
  search->found = window;
  return FALSE;
}

/* Shows the bitmap until splash_stop is set, the application's window appears (1031 not 0) or
 * the time-out (1032 seconds; 0 for none) passes. */
static DWORD WINAPI splash_main(void* unused) {
  (void)unused;
  HRSRC found = FindResourceW(NULL, MAKEINTRESOURCEW(RES_ID), (LPCWSTR)RT_BITMAP);
  HGLOBAL loaded = found ? LoadResource(NULL, found) : NULL;
  const unsigned char* data = loaded ? (const unsigned char*)LockResource(loaded) : NULL;
  splash_bitmap_t bitmap;
  if (!data || !splash_bitmap_read(data, SizeofResource(NULL, found), &bitmap)) {
    log_line("splash", "bitmap 1 cannot be shown");
    return 0;
  }
  if (!load_functions()) {
    log_line("splash", "window functions missing");
    return 0;
  }
  long watch = config_number(CFG_SPLASH_WATCH, 1);
  long timeout = config_number(CFG_SPLASH_TIMEOUT, 5);
  HINSTANCE instance = GetModuleHandleW(NULL);
  WNDCLASSW type;
  memset(&type, 0, sizeof type);
  type.lpfnWndProc = api.DefWindowProcW;
  type.hInstance = instance;
  type.lpszClassName = L"OstrelSplash";
  api.RegisterClassW(&type);
  wchar_t* title = utf8_to_wide(config_text(CFG_SPLASH_TITLE));
  POINT place = {(api.GetSystemMetrics(SM_CXSCREEN) - bitmap.width) / 2,
                 (api.GetSystemMetrics(SM_CYSCREEN) - bitmap.height) / 2};
  SIZE size = {bitmap.width, bitmap.height};
  HWND window = api.CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                                    L"OstrelSplash", title ? title : L"", WS_POPUP, place.x,
                                    place.y, size.cx, size.cy, NULL, NULL, instance, NULL);
  free(title);
  HDC screen = api.GetDC(NULL);
  HDC memory = api.CreateCompatibleDC(screen);
  void* pixels = NULL;
  HBITMAP image =
      api.CreateDIBSection(screen, (const BITMAPINFO*)data, DIB_RGB_COLORS, &pixels, NULL, 0);
  const char* reason = "cannot be drawn";
  if (window && memory && image && pixels) {
    memcpy(pixels, data + bitmap.pixel_offset, bitmap.pixel_bytes);
    if (bitmap.alpha) splash_premultiply((unsigned char*)pixels, bitmap.pixel_bytes / 4);
    HGDIOBJ previous = api.SelectObject(memory, image);
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (api.UpdateLayeredWindow(window, screen, &place, &size, memory, &origin, 0, &blend,
                                bitmap.alpha ? ULW_ALPHA : ULW_OPAQUE)) {
      api.ShowWindow(window, SW_SHOWNOACTIVATE);
      log_line("splash", bitmap.alpha ? "shown with alpha" : "shown");
      window_search_t search = {window, GetCurrentProcessId(), NULL};
      DWORD start = GetTickCount();
      for (reason = NULL; !reason;) {
        if (api.MsgWaitForMultipleObjects(1, &splash_stop, FALSE, 50, QS_ALLINPUT) ==
            WAIT_OBJECT_0) {
          reason = "closed";
          break;
        }
        MSG message;
        while (api.PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) api.DispatchMessageW(&message);
        if (timeout > 0 && (GetTickCount() - start) / 1000 >= (DWORD)timeout) reason = "timed out";
        if (watch && !api.EnumWindows(find_application_window, (LPARAM)&search) && search.found)
          reason = "application window";
      }
    }
    api.SelectObject(memory, previous);
  }
  if (image) api.DeleteObject(image);
  if (memory) api.DeleteDC(memory);
  if (screen) api.ReleaseDC(NULL, screen);
  if (window) api.DestroyWindow(window);
  log_line("splash end", reason);
  return 0;
}

void splash_open(void) {
  if (!FindResourceW(NULL, MAKEINTRESOURCEW(RES_ID), (LPCWSTR)RT_BITMAP)) return;
  splash_stop = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (splash_stop) {
    splash_thread =
        CreateThread(NULL, 64 * 1024, splash_main, NULL, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
  }
}

void splash_close(void) {
  HANDLE thread = InterlockedExchangePointer(&splash_thread, NULL);
  if (!thread) return;
  SetEvent(splash_stop);
  WaitForSingleObject(thread, 5000);
  CloseHandle(thread);
}
