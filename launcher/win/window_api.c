#include "window_api.h"

#include <string.h>

window_api_t window_api;

/* The names of the slots of window_api in their order: user32's, an empty name, gdi32's. */
static const char window_api_names[] =
    "DialogBoxParamW\0SetDlgItemTextW\0GetDlgItemTextW\0LoadIconW\0SendDlgItemMessageW\0"
    "EndDialog\0MessageBoxW\0EnumWindows\0GetWindowThreadProcessId\0IsWindowVisible\0GetWindow\0"
    "IsIconic\0ShowWindow\0SetForegroundWindow\0RegisterClassW\0CreateWindowExW\0DefWindowProcW\0"
    "DestroyWindow\0GetSystemMetrics\0GetDC\0ReleaseDC\0UpdateLayeredWindow\0"
    "MsgWaitForMultipleObjects\0PeekMessageW\0DispatchMessageW\0"
    "\0CreateCompatibleDC\0CreateDIBSection\0SelectObject\0DeleteObject\0DeleteDC\0";

int window_api_load(void) {
  /* 0 not tried, 1 loaded, -1 missing. The splash screen's thread and the main thread may both
   * get here at once; they then write the same addresses into the same slots. */
  static int state;
  if (state) return state > 0;
  HMODULE module = LoadLibraryW(L"user32.dll");
  const char* name = window_api_names;
  int found = 1;
  for (char* slot = (char*)&window_api; slot < (char*)&window_api + sizeof window_api;
       name += strlen(name) + 1) {
    if (!*name) {
      module = LoadLibraryW(L"gdi32.dll");
      continue;
    }
    FARPROC function = module ? GetProcAddress(module, name) : NULL;
    if (!function) {
      found = 0;
      break;
    }
    memcpy(slot, &function, sizeof function);
    slot += sizeof function;
  }
  state = found ? 1 : -1;
  return found;
}

typedef struct {
  DWORD process;
  HWND skip;
  int unowned;
  HWND found;
} window_search_t;

static BOOL CALLBACK window_search_step(HWND window, LPARAM context) {
  window_search_t* search = (window_search_t*)context;
  DWORD process = 0;
  window_api.GetWindowThreadProcessId(window, &process);
  if (process != search->process || window == search->skip || !window_api.IsWindowVisible(window) ||
      (search->unowned && window_api.GetWindow(window, GW_OWNER))) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

HWND window_find(DWORD process, HWND skip, int unowned) {
  window_search_t search = {process, skip, unowned, NULL};
  window_api.EnumWindows(window_search_step, (LPARAM)&search);
  return search.found;
}
