#include "single_instance.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "folder_name.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "wtext.h"

/* "Local\ostrel-instance-" and 16 hexadecimal digits of a hash of the launcher's long full path,
 * in upper case, and the user's SID. */
static int instance_name(wchar_t name[40]) {
  wchar_t* self = wide_module_path();
  if (!self) return 0;
  DWORD size = GetLongPathNameW(self, NULL, 0);
  wchar_t* path = size ? (wchar_t*)malloc(sizeof(wchar_t) * size) : NULL;
  if (!path || GetLongPathNameW(self, path, size) >= size) {
    free(path);
    path = self;
    self = NULL;
  }
  free(self);
  int length = (int)wcslen(path);
  LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path, length, path, length);
  unsigned long long hash = folder_hash(FOLDER_HASH_START, path, sizeof(wchar_t) * (size_t)length);
  free(path);
  HANDLE token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    union {
      TOKEN_USER user;
      unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } info;
    DWORD used = 0;
    if (GetTokenInformation(token, TokenUser, &info, sizeof info, &used)) {
      hash = folder_hash(hash, info.user.User.Sid, GetLengthSid(info.user.User.Sid));
    }
    CloseHandle(token);
  }
  char digits[17];
  folder_hash_text(hash, digits);
  static const wchar_t prefix[] = L"Local\\ostrel-instance-";
  memcpy(name, prefix, sizeof prefix);
  for (int i = 0; i < 17; ++i) name[sizeof prefix / sizeof(wchar_t) - 1 + i] = (wchar_t)digits[i];
  return 1;
}

/* The window functions, loaded only when a window is brought to the front. */
typedef struct {
  BOOL(WINAPI* EnumWindows)(WNDENUMPROC, LPARAM);
  DWORD(WINAPI* GetWindowThreadProcessId)(HWND, LPDWORD);
  BOOL(WINAPI* IsWindowVisible)(HWND);
  HWND(WINAPI* GetWindow)(HWND, UINT);
  BOOL(WINAPI* IsIconic)(HWND);
  BOOL(WINAPI* ShowWindow)(HWND, int);
  BOOL(WINAPI* SetForegroundWindow)(HWND);
} window_functions_t;

typedef struct {
  const window_functions_t* user;
  DWORD process;
  HWND found;
} window_search_t;

/* The first visible window without an owner of the process, in the order of the windows on the
 * screen (the topmost first). */
static BOOL CALLBACK find_main_window(HWND window, LPARAM context) {
  window_search_t* search = (window_search_t*)context;
  DWORD process = 0;
  search->user->GetWindowThreadProcessId(window, &process);
  if (process != search->process || !search->user->IsWindowVisible(window) ||
      search->user->GetWindow(window, GW_OWNER)) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

#define LOAD_USER(module, name) \
  ((user.name = (__typeof__(user.name))(void (*)(void))GetProcAddress(module, #name)) != NULL)

/* Brings the main window of process `process` to the front. */
static void bring_to_front(DWORD process) {
  window_functions_t user;
  HMODULE module = LoadLibraryW(L"user32.dll");
  if (!module || !LOAD_USER(module, EnumWindows) || !LOAD_USER(module, GetWindowThreadProcessId) ||
      !LOAD_USER(module, IsWindowVisible) || !LOAD_USER(module, GetWindow) ||
      !LOAD_USER(module, IsIconic) || !LOAD_USER(module, ShowWindow) ||
      !LOAD_USER(module, SetForegroundWindow)) {
    log_line("instance window", "(no window functions)");
    return;
  }
  window_search_t search = {&user, process, NULL};
  if (process) user.EnumWindows(find_main_window, (LPARAM)&search);
  if (!search.found) {
    log_line("instance window", "(none)");
    return;
  }
  log_number("instance window of process", (long)process);
  if (user.IsIconic(search.found)) user.ShowWindow(search.found, SW_RESTORE);
  user.SetForegroundWindow(search.found);
}

int single_instance_check(int mode) {
  if (mode == INSTANCE_ANY) return -1;
  wchar_t name[40];
  if (!instance_name(name)) return report_failure(0, L"the single-instance name", NULL);
  log_wide("instance", name);
  /* Held, never closed: the name lives as long as this process. */
  HANDLE mutex = CreateMutexW(NULL, FALSE, name);
  DWORD error = GetLastError();
  wchar_t process_name[48];
  memcpy(process_name, name, sizeof name);
  wcscat(process_name, L"-process");
  if (mutex && error != ERROR_ALREADY_EXISTS) {
    log_line("instance first", NULL);
    if (mode == INSTANCE_FRONT) {
      /* Tells a later start which process to bring to the front. */
      HANDLE shared = CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0,
                                         sizeof(DWORD), process_name);
      DWORD* view =
          shared ? (DWORD*)MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, sizeof(DWORD)) : NULL;
      if (view) {
        *view = GetCurrentProcessId();
        UnmapViewOfFile(view);
      }
    }
    return -1;
  }
  if (!mutex && error != ERROR_ACCESS_DENIED) {
    /* The name cannot be made at all: nothing to guard against, so the start goes on. */
    log_number("instance unavailable", (long)error);
    return -1;
  }
  log_line("instance already running", NULL);
  if (mode != INSTANCE_FRONT) return report_failure(MSG_ALREADY_RUNNING, NULL, NULL);
  DWORD process = 0;
  HANDLE shared = OpenFileMappingW(FILE_MAP_READ, FALSE, process_name);
  const DWORD* view =
      shared ? (const DWORD*)MapViewOfFile(shared, FILE_MAP_READ, 0, 0, sizeof(DWORD)) : NULL;
  if (view) {
    process = *view;
    UnmapViewOfFile(view);
  }
  if (shared) CloseHandle(shared);
  bring_to_front(process);
  log_number("exit code", 0);
  return 0;
}
