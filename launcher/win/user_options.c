/*
 * Collects extra JVM options from up to two files into one buffer and counts them. Each file is
 * read into memory in one go and handed to the parser; a file that is absent counts as 0 silently,
 * while other failures are logged, shown as a warning and also count as 0, so the start goes on.
 */
#include "user_options.h"

#include <stdlib.h>
#include <windows.h>

#include "log.h"
#include "report.h"
#include "vm_options_file.h"
#include "wtext.h"

/* Adds the options of one file; returns their number. */
static int read_file(const wchar_t* path, text_t* out) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  /* Taken at once, before another call can replace it. Only a missing file or folder is silent; a
     denied access, for example, goes on to the warning. */
  DWORD error = GetLastError();
  if (file == INVALID_HANDLE_VALUE &&
      (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
    return 0;
  }
  LARGE_INTEGER size;
  size.QuadPart = 0;
  char* bytes = NULL;
  DWORD count = 0;
  vm_options_error_t problem = {VM_OPTIONS_UNREADABLE, 0};
  int options = -1;
  /* A pipe or a device has no size. */
  if (file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size)) {
    /* The size is checked before memory is requested. The extra byte keeps the request above zero
       for an empty file, as malloc(0) may return null. A count that differs from the size refuses
       the file. */
    if (size.QuadPart > VM_OPTIONS_MAX_FILE) {
      problem.problem = VM_OPTIONS_TOO_LARGE;
    } else if ((bytes = (char*)malloc((size_t)size.QuadPart + 1)) != NULL &&
               ReadFile(file, bytes, (DWORD)size.QuadPart, &count, NULL) &&
               count == (DWORD)size.QuadPart) {
      options = vm_options_parse(bytes, count, out, environment_lookup, NULL, &problem);
    }
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  free(bytes);
  /* Zero is a success: a file without options is logged as read. */
  if (options >= 0) {
    log_wide("vmoptions read", path);
    return options;
  }
  /* Left out whole: the path, then why (and on which line); the user is told as well. */
  log_wide("vmoptions refused", path);
  const char* reason = vm_options_problem_text(problem.problem);
  log_line("vmoptions problem", reason);
  if (problem.line) log_number("vmoptions line", problem.line);
  char* utf8 = wide_to_utf8(path);
  text_t warning = {0};
  text_append_all(&warning, "The option file ", utf8 ? utf8 : "?", " is ignored: ", reason, NULL);
  if (problem.line) {
    text_append(&warning, " (line ");
    text_append_number(&warning, problem.line);
    text_append(&warning, ")");
  }
  text_append(&warning, ".");
  report_warning(text_str(&warning));
  text_free(&warning);
  free(utf8);
  return 0;
}

int user_options_read(const wchar_t* folder, text_t* out) {
  int count = 0;
  wchar_t* user = wide_user_folder();
  /* The user folder may be null; its turn is then skipped and the other file still counts. */
  const wchar_t* folders[2] = {folder, user};
  for (int i = 0; i < 2; ++i) {
    wchar_t* path = folders[i] ? wide_join(folders[i], L"\\app.vmoptions", NULL) : NULL;
    if (path) count += read_file(path, out);
    free(path);
  }
  free(user);
  return count;
}
