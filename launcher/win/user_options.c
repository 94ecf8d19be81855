#include "user_options.h"

#include <stdlib.h>
#include <windows.h>

#include "log.h"
#include "vm_options_file.h"
#include "wtext.h"

static void log_refused(const wchar_t* path, const char* reason) {
  char* utf8 = wide_to_utf8(path);
  text_t line = {0};
  text_append(&line, utf8 ? utf8 : "?");
  text_append(&line, ": ");
  text_append(&line, reason);
  text_append(&line, "; the file is left out");
  log_line("vmoptions refused", text_str(&line));
  text_free(&line);
  free(utf8);
}

/* Adds the options of one file; returns their number. */
static int read_file(const wchar_t* path, text_t* out) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      log_wide("vmoptions missing", path);
    } else {
      log_refused(path, "the file cannot be opened");
    }
    return 0;
  }
  LARGE_INTEGER size;
  char* bytes = NULL;
  DWORD count = 0;
  const char* problem = NULL;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    problem = "not a file that can be read";
  } else if (size.QuadPart > VM_OPTIONS_MAX_FILE) {
    problem = "the file is larger than 1 MiB";
  } else if (size.QuadPart > 0 && (!(bytes = (char*)malloc((size_t)size.QuadPart)) ||
                                   !ReadFile(file, bytes, (DWORD)size.QuadPart, &count, NULL) ||
                                   count != (DWORD)size.QuadPart)) {
    problem = bytes ? "the file cannot be read" : "no memory to read the file";
  }
  CloseHandle(file);
  int options = 0;
  if (!problem) {
    vm_options_error_t error;
    options = vm_options_parse(bytes ? bytes : "", count, out, environment_lookup, NULL, &error);
    if (options == -1) {
      text_t reason = {0};
      if (error.line > 0) {
        char digits[12];
        int at = (int)sizeof digits;
        digits[--at] = 0;
        for (int n = error.line; n; n /= 10) digits[--at] = (char)('0' + n % 10);
        text_append(&reason, "line ");
        text_append(&reason, digits + at);
        text_append(&reason, " ");
      } else {
        text_append(&reason, "the file ");
      }
      text_append(&reason, vm_options_problem_text(error.problem));
      log_refused(path, text_str(&reason));
      text_free(&reason);
      options = 0;
    } else if (options < 0) {
      problem = "no memory to read the file";
      options = 0;
    } else {
      log_wide("vmoptions read", path);
    }
  }
  if (problem) log_refused(path, problem);
  free(bytes);
  return options;
}

int user_options_read(const wchar_t* folder, text_t* out) {
  int count = 0;
  wchar_t* beside = wide_join(folder, L"\\app.vmoptions", NULL);
  if (beside) count += read_file(beside, out);
  free(beside);
  wchar_t* user = wide_user_folder();
  wchar_t* personal = user ? wide_join(user, L"\\app.vmoptions", NULL) : NULL;
  if (personal) count += read_file(personal, out);
  free(personal);
  free(user);
  return count;
}
