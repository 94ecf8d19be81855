/*
 * Draws a bitmap resource in a layered window on a thread of its own, so that the caller can go on
 * starting the application meanwhile. Opening creates the stop event and then the thread, which
 * loads the bitmap, shows it, polls until an end condition holds and releases what it made.
 * Closing sets the event and waits for the thread. The static variables link the two sides.
 */
#include "splash.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "launcher_contract.h"
#include "log.h"
#include "resources.h"
#include "splash_bitmap.h"
#include "window_api.h"
#include "wtext.h"

static HANDLE splash_thread;
static HANDLE splash_stop;
/* The process whose window ends the splash screen; 0: this one. */
static volatile DWORD splash_process;

void splash_follow(unsigned long process) {
  /* The splash loop reads this anew on each pass, so the watched process can change while the
     bitmap is showing. */
  splash_process = process;
}

/* Shows the bitmap (the resource `bitmap_resource`) until splash_stop is set, the application's
 * window appears (1031 not 0) or the time-out (1032 seconds; 0 for none) passes. */
static DWORD WINAPI splash_main(void* bitmap_resource) {
  HRSRC found = (HRSRC)bitmap_resource;
  HGLOBAL loaded = LoadResource(NULL, found);
  const unsigned char* data = loaded ? (const unsigned char*)LockResource(loaded) : NULL;
  splash_bitmap_t bitmap;
  if (!data || !splash_bitmap_read(data, SizeofResource(NULL, found), &bitmap)) {
    log_line("splash", "bitmap 1 cannot be shown");
    return 0;
  }
  if (!window_api_load()) {
    log_line("splash", "window functions missing");
    return 0;
  }
  long watch = config_number(CFG_SPLASH_WATCH, 1);
  long timeout = config_number(CFG_SPLASH_TIMEOUT, 5);
  HINSTANCE instance = GetModuleHandleW(NULL);
  WNDCLASSW type;
  memset(&type, 0, sizeof type);
  type.lpfnWndProc = window_api.DefWindowProcW;
  type.hInstance = instance;
  type.lpszClassName = L"OstrelSplash";
  window_api.RegisterClassW(&type);
  wchar_t* title = utf8_to_wide(config_text(CFG_SPLASH_TITLE));
  /* Centres the bitmap on the primary screen: a width of 1920 and a bitmap of 400 give x = 760. */
  POINT place = {(window_api.GetSystemMetrics(SM_CXSCREEN) - bitmap.width) / 2,
                 (window_api.GetSystemMetrics(SM_CYSCREEN) - bitmap.height) / 2};
  SIZE size = {bitmap.width, bitmap.height};
  HWND window = window_api.CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                                           L"OstrelSplash", title ? title : L"", WS_POPUP, place.x,
                                           place.y, size.cx, size.cy, NULL, NULL, instance, NULL);
  free(title);
  HDC screen = window_api.GetDC(NULL);
  HDC memory = window_api.CreateCompatibleDC(screen);
  void* pixels = NULL;
  HBITMAP image = window_api.CreateDIBSection(screen, (const BITMAPINFO*)data, DIB_RGB_COLORS,
                                              &pixels, NULL, 0);
  /* Remains the logged reason when the window, the memory context, the bitmap or the layered
     update fails. */
  const char* reason = "cannot be drawn";
  if (window && memory && image && pixels) {
    memcpy(pixels, data + bitmap.pixel_offset, bitmap.pixel_bytes);
    /* ULW_ALPHA expects colours already multiplied by their alpha; the count passed is in pixels
       of 4 bytes. */
    if (bitmap.alpha) splash_premultiply((unsigned char*)pixels, bitmap.pixel_bytes / 4);
    HGDIOBJ previous = window_api.SelectObject(memory, image);
    POINT origin = {0, 0};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (window_api.UpdateLayeredWindow(window, screen, &place, &size, memory, &origin, 0, &blend,
                                       bitmap.alpha ? ULW_ALPHA : ULW_OPAQUE)) {
      window_api.ShowWindow(window, SW_SHOWNOACTIVATE);
      log_line("splash", bitmap.alpha ? "shown with alpha" : "shown");
      DWORD start = GetTickCount();
      for (reason = NULL; !reason;) {
        /* Wakes for the stop event, for a message or after 50 ms, so the checks below run even
           when nothing arrives. The event gives WAIT_OBJECT_0, a waiting message the value after
           it. */
        if (window_api.MsgWaitForMultipleObjects(1, &splash_stop, FALSE, 50, QS_ALLINPUT) ==
            WAIT_OBJECT_0) {
          reason = "closed";
          break;
        }
        MSG message;
        while (window_api.PeekMessageW(&message, NULL, 0, 0, PM_REMOVE))
          window_api.DispatchMessageW(&message);
        /* Compares whole seconds: with 5, 4999 ms counts as 4 and goes on. The unsigned
           subtraction stays right when the tick count wraps to 0. */
        if (timeout > 0 && (GetTickCount() - start) / 1000 >= (DWORD)timeout) reason = "timed out";
        /* The splash window is skipped, as it would otherwise count as a window of this process
           and end itself. */
        if (watch &&
            window_find(splash_process ? splash_process : GetCurrentProcessId(), window, 0))
          reason = "application window";
      }
    }
    /* GDI does not delete a bitmap that is still selected into a device context, so the previous
       one goes back first. */
    window_api.SelectObject(memory, previous);
  }
  if (image) window_api.DeleteObject(image);
  if (memory) window_api.DeleteDC(memory);
  if (screen) window_api.ReleaseDC(NULL, screen);
  /* A window can be destroyed only by the thread that created it, hence here and not in
     splash_close. */
  if (window) window_api.DestroyWindow(window);
  log_line("splash end", reason);
  return 0;
}

void splash_open(void) {
  HRSRC found = FindResourceW(NULL, MAKEINTRESOURCEW(RES_ID), (LPCWSTR)RT_BITMAP);
  if (!found) return;
  /* Created before the thread that waits on it; it stays set, so a stop requested before the loop
     begins still counts. */
  splash_stop = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (splash_stop) {
    splash_thread =
        CreateThread(NULL, 64 * 1024, splash_main, found, STACK_SIZE_PARAM_IS_A_RESERVATION, NULL);
  }
}

void splash_close(void) {
  /* The exchange gives the handle to one caller only; later or simultaneous calls get NULL and
     return. The wait below lasts 5 seconds at most. */
  HANDLE thread = InterlockedExchangePointer(&splash_thread, NULL);
  if (!thread) return;
  SetEvent(splash_stop);
  WaitForSingleObject(thread, 5000);
  CloseHandle(thread);
}
