/* The tools' system layer on Windows: arguments and file names pass through UTF-16, so that a
 * name in any script reaches the file system unchanged (the narrow interfaces would take them
 * through the ANSI code page and lose every letter outside it). */
#define WIN32_LEAN_AND_MEAN
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "host.h"

/* A new UTF-16 copy of a UTF-8 text, or NULL. */
static wchar_t* wide_text(const char* text) {
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, NULL, 0);
  if (size <= 0) return NULL;
  wchar_t* wide = malloc((size_t)size * sizeof *wide);
  if (wide != NULL) MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, size);
  return wide;
}

/* A new UTF-8 copy of a UTF-16 text, or NULL. */
static char* narrow_text(const wchar_t* text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
  if (size <= 0) return NULL;
  char* narrow = malloc((size_t)size);
  if (narrow != NULL) WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow, size, NULL, NULL);
  return narrow;
}

int wmain(int argc, wchar_t** wargv) {
  char** argv = calloc((size_t)argc + 1, sizeof *argv);
  if (argv == NULL) return 4;
  for (int i = 0; i < argc; ++i) {
    argv[i] = narrow_text(wargv[i]);
    if (argv[i] == NULL) {
      fputs("out of memory\n", stderr);
      return 4;
    }
  }
  return tool_main(argc, argv);
}

FILE* host_open_read(const char* path) {
  wchar_t* wide = wide_text(path);
  if (wide == NULL) {
    errno = EINVAL;
    return NULL;
  }
  FILE* file = _wfopen(wide, L"rb");
  free(wide);
  return file;
}

int host_seek(FILE* file, uint64_t offset) {
  if (offset > (uint64_t)INT64_MAX) return -1;
  return _fseeki64(file, (__int64)offset, SEEK_SET);
}

int64_t host_file_size(FILE* file) {
  return _filelengthi64(_fileno(file));
}

void host_binary_stdout(void) {
  _setmode(_fileno(stdout), _O_BINARY);
}

size_t host_name_start(const char* path) {
  size_t start = 0;
  for (size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\' || path[i] == ':') start = i + 1;
  }
  return start;
}

int host_list_folder(const char* folder, void (*visit)(const char* name, void* context),
                     void* context) {
  size_t length = strlen(folder);
  char* pattern = malloc(length + 2);
  if (pattern == NULL) return -1;
  memcpy(pattern, folder, length);
  memcpy(pattern + length, "*", 2);
  wchar_t* wide = wide_text(pattern);
  free(pattern);
  if (wide == NULL) return -1;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide, &found);
  free(wide);
  if (search == INVALID_HANDLE_VALUE) return -1;
  do {
    if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
    char* name = narrow_text(found.cFileName);
    if (name == NULL) continue;
    visit(name, context);
    free(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 0;
}
