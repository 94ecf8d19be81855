#include "output.h"

#include <stdlib.h>
#include <windows.h>

#include "launch_options.h"
#include "launcher_contract.h"
#include "log.h"
#include "report.h"
#include "resources.h"
#include "wtext.h"

enum { kDiscard = 0, kFile = 1 };

/* The full path of an output file: variables expanded, relative paths below the folder. */
static wchar_t* output_path(const wchar_t* folder, const char* configured) {
  text_t expanded = {0};
  expand_variables(configured, &expanded, environment_lookup, NULL);
  wchar_t* wide = utf8_to_wide(text_str(&expanded));
  wchar_t* joined = NULL;
  if (wide && !is_absolute_path(text_str(&expanded))) joined = wide_join(folder, L"\\", wide);
  text_free(&expanded);
  if (joined) {
    free(wide);
    wide = joined;
  }
  wchar_t full[MAX_PATH];
  DWORD length = wide ? GetFullPathNameW(wide, MAX_PATH, full, NULL) : 0;
  if (length > 0 && length < MAX_PATH) {
    free(wide);
    wide = wide_join(full, NULL, NULL);
  }
  return wide;
}

static HANDLE open_output(const wchar_t* path, int append) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE && append) SetFilePointer(file, 0, NULL, FILE_END);
  return file;
}

static HANDLE discard(void) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
  return CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     OPEN_EXISTING, 0, NULL);
}

int output_redirect(int windowed, const wchar_t* folder) {
  static const struct {
    DWORD handle;
    int type_id, file_id, append_id;
    const char* label;
  } streams[2] = {
      {STD_OUTPUT_HANDLE, CFG_STDOUT_TYPE, CFG_STDOUT_FILE, CFG_STDOUT_APPEND, "output stdout"},
      {STD_ERROR_HANDLE, CFG_STDERR_TYPE, CFG_STDERR_FILE, CFG_STDERR_APPEND, "output stderr"},
  };
  wchar_t* first_path = NULL;
  HANDLE first_file = INVALID_HANDLE_VALUE;
  int code = 0;
  for (int i = 0; i < 2 && code == 0; ++i) {
    long type = config_number(streams[i].type_id, 2);
    int to_file = type == kFile || (type != kDiscard && windowed);
    if (type == kDiscard) {
      log_line(streams[i].label, "discard");
      SetStdHandle(streams[i].handle, discard());
      continue;
    }
    if (!to_file || !*config_text(streams[i].file_id)) {
      log_line(streams[i].label, "inherit");
      continue;
    }
    wchar_t* path = output_path(folder, config_text(streams[i].file_id));
    if (!path) continue;
    log_wide(streams[i].label, path);
    HANDLE file;
    if (first_path && _wcsicmp(first_path, path) == 0) {
      file = first_file; /* one file for both streams: one handle, lines in order */
    } else {
      file = open_output(path, config_number(streams[i].append_id, 0) != 0);
    }
    if (file == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      wchar_t* system_text = NULL;
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     NULL, error, 0, (LPWSTR)&system_text, 0, NULL);
      code = report_failure(MSG_FILE_WRITE, path, system_text);
      LocalFree(system_text);
      free(path);
      break;
    }
    SetStdHandle(streams[i].handle, file);
    if (!first_path) {
      first_path = path;
      first_file = file;
    } else {
      free(path);
    }
  }
  free(first_path);
  return code;
}
