/*
 * Resolves links by opening the file and asking the system which path its handle stands for, then
 * cuts the prefix in place.
 */
#include "file_path.h"

#include <stdlib.h>
#include <string.h>

wchar_t* handle_final_path(HANDLE handle) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD size = GetFinalPathNameByHandleW(handle, NULL, 0, flags);
  wchar_t* path = size ? (wchar_t*)malloc(sizeof(wchar_t) * (size + 1)) : NULL;
  if (!path || GetFinalPathNameByHandleW(handle, path, size + 1, flags) > size) {
    free(path);
    return NULL;
  }
  /* \\?\X:\... is X:\..., and \\?\UNC\server\... is \\server\... */
  size_t at = 0, drop = 0;
  if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
    /* Keeps the two leading backslashes and drops the six characters ?\UNC\, so \\?\UNC\srv\a
       becomes \\srv\a. */
    at = 2, drop = 6;
  } else if (wcsncmp(path, L"\\\\?\\", 4) == 0) {
    drop = 4;
  }
  memmove(path + at, path + at + drop, sizeof(wchar_t) * (wcslen(path + at + drop) + 1));
  return path;
}

wchar_t* file_final_path(const wchar_t* path) {
  /* Access 0 is enough to query the name; the backup flag lets folders open too. */
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
  if (file == INVALID_HANDLE_VALUE) return NULL;
  wchar_t* final = handle_final_path(file);
  CloseHandle(file);
  return final;
}
