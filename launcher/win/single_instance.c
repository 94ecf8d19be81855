#include "single_instance.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "advapi.h"
#include "folder_name.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "window_api.h"
#include "wtext.h"

/* "Local\ostrel-instance-" and 16 hexadecimal digits of a hash of the launcher's full path, in
 * upper case, and the user's SID; then `suffix`. */
static int instance_name(wchar_t name[48], const wchar_t* suffix) {
  wchar_t* path = wide_module_path();
  if (!path) return 0;
  int length = (int)wcslen(path);
  LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path, length, path, length);
  unsigned long long hash = folder_hash(FOLDER_HASH_START, path, sizeof(wchar_t) * (size_t)length);
  free(path);
  PSID user = advapi_current_user();
  if (user) hash = folder_hash(hash, user, advapi.GetLengthSid(user));
  free(user);
  char digits[17];
  folder_hash_text(hash, digits);
  static const char prefix[] = "Local\\ostrel-instance-";
  wchar_t* end = name;
  for (const char* c = prefix; *c; ++c) *end++ = (wchar_t)*c;
  for (int i = 0; i < 16; ++i) *end++ = (wchar_t)digits[i];
  while ((*end++ = *suffix++) != 0) {
  }
  return 1;
}

/* Brings the main window of process `process` (its first visible window without an owner, the
 * topmost first) to the front, restored when it is minimized. Returns 0 when it has none. */
static int bring_to_front(unsigned long process) {
  HWND found = process && window_api_load() ? window_find(process, NULL, 1) : NULL;
  if (!found) return 0;
  if (window_api.IsIconic(found)) window_api.ShowWindow(found, SW_RESTORE);
  window_api.SetForegroundWindow(found);
  return 1;
}

int single_instance_check(int mode) {
  wchar_t name[48];
  if (mode == INSTANCE_ANY || !instance_name(name, L"")) return -1;
  log_wide("instance", name);
  /* Held, never closed: the name lives as long as this process. A name that cannot be made at
   * all guards nothing, so the start goes on. */
  HANDLE mutex = CreateMutexW(NULL, FALSE, name);
  DWORD error = GetLastError();
  if (!mutex && error != ERROR_ACCESS_DENIED) return -1;
  int first = mutex && error != ERROR_ALREADY_EXISTS;
  log_line("instance", first ? "first" : "already running");
  if (!first && mode != INSTANCE_FRONT) return report_failure(MSG_ALREADY_RUNNING, NULL, NULL);
  if (mode != INSTANCE_FRONT) return -1;
  /* The first instance tells later starts which process to bring to the front. */
  instance_name(name, L"-process");
  HANDLE shared =
      CreateFileMappingW(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(DWORD), name);
  DWORD* view = shared ? (DWORD*)MapViewOfFile(shared, FILE_MAP_WRITE, 0, 0, sizeof(DWORD)) : NULL;
  DWORD process = 0;
  if (view && first) *view = GetCurrentProcessId();
  if (view) process = *view;
  /* The view and the mapping stay until the process ends, with the mutex. */
  if (first) return -1;
  log_number("instance window of process", bring_to_front(process) ? (long)process : 0);
  log_number("exit code", 0);
  return 0;
}
