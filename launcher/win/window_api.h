/* The window and drawing functions of user32 and gdi32, loaded on first use instead of imported:
 * user32 is costly to start, and a launcher that shows no window never loads it. The error
 * dialog, the message boxes, bringing another instance to the front and the splash screen all
 * take their functions from this one table. */
#ifndef OSTREL_LAUNCHER_WINDOW_API_H
#define OSTREL_LAUNCHER_WINDOW_API_H

#include <windows.h>

#include "dll_functions.h"

#define WINDOW_API_USER32(X)   \
  X(DialogBoxParamW)           \
  X(SetDlgItemTextW)           \
  X(GetDlgItemTextW)           \
  X(LoadIconW)                 \
  X(SendDlgItemMessageW)       \
  X(EndDialog)                 \
  X(MessageBoxW)               \
  X(EnumWindows)               \
  X(GetWindowThreadProcessId)  \
  X(IsWindowVisible)           \
  X(GetWindow)                 \
  X(IsIconic)                  \
  X(ShowWindow)                \
  X(SetForegroundWindow)       \
  X(RegisterClassW)            \
  X(CreateWindowExW)           \
  X(DefWindowProcW)            \
  X(DestroyWindow)             \
  X(GetSystemMetrics)          \
  X(GetDC)                     \
  X(ReleaseDC)                 \
  X(UpdateLayeredWindow)       \
  X(MsgWaitForMultipleObjects) \
  X(PeekMessageW)              \
  X(DispatchMessageW)
#define WINDOW_API_GDI32(X) \
  X(CreateCompatibleDC)     \
  X(CreateDIBSection)       \
  X(SelectObject)           \
  X(DeleteObject)           \
  X(DeleteDC)

typedef struct {
  WINDOW_API_USER32(DLL_FUNCTION_SLOT)
  WINDOW_API_GDI32(DLL_FUNCTION_SLOT)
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
