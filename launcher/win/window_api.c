#include "window_api.h"

window_api_t window_api;

/* user32's names, then gdi32's. */
static const char window_api_names[] =
    WINDOW_API_USER32(DLL_FUNCTION_NAME) WINDOW_API_GDI32(DLL_FUNCTION_NAME);

int window_api_load(void) {
  /* 0 not tried, 1 loaded, -1 missing. The splash screen's thread and the main thread may both
   * get here at once; they then write the same addresses into the same slots. */
  static int state;
  enum { kUser32 = 0 WINDOW_API_USER32(DLL_FUNCTION_COUNT) };
  if (!state) {
    int found =
        load_dll_functions(L"user32.dll", window_api_names, &window_api, kUser32) &&
        load_dll_functions(L"gdi32.dll",
                           window_api_names + sizeof(WINDOW_API_USER32(DLL_FUNCTION_NAME)) - 1,
                           (char*)&window_api + kUser32 * sizeof(FARPROC),
                           sizeof window_api / sizeof(FARPROC) - kUser32);
    state = found ? 1 : -1;
  }
  return state > 0;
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
