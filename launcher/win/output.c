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

/* A configured output path with its variables expanded, as UTF-16; `relative` tells whether it
 * is a relative path. */
static wchar_t* expanded_path(const char* configured, int* relative) {
  text_t expanded = {0};
  expand_variables(configured, &expanded, environment_lookup, NULL);
  wchar_t* wide = expanded.failed ? NULL : utf8_to_wide(text_str(&expanded));
  *relative = !is_absolute_path(text_str(&expanded));
  text_free(&expanded);
  return wide;
}

/* The full form of `path` (below `folder` when `relative`); `path` is released. */
static wchar_t* output_full_path(const wchar_t* folder, wchar_t* path, int relative) {
  if (!path) return NULL;
  if (relative) {
    wchar_t* joined = wide_join(folder, L"\\", path);
    free(path);
    path = joined;
  }
  wchar_t full[MAX_PATH];
  DWORD length = path ? GetFullPathNameW(path, MAX_PATH, full, NULL) : 0;
  if (length > 0 && length < MAX_PATH) {
    free(path);
    path = wide_join(full, NULL, NULL);
  }
  return path;
}

/* Opens `path` with a handle the application's child processes inherit. */
static HANDLE open_inherited(const wchar_t* path, DWORD access, DWORD disposition) {
  /* Read-only: CreateFileW only reads it. */
  static const SECURITY_ATTRIBUTES kInherit = {sizeof kInherit, NULL, TRUE};
  return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     (SECURITY_ATTRIBUTES*)&kInherit, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
}

static HANDLE open_output(const wchar_t* path, int append) {
  HANDLE file = open_inherited(path, GENERIC_WRITE, append ? OPEN_ALWAYS : CREATE_ALWAYS);
  if (file != INVALID_HANDLE_VALUE && append) SetFilePointer(file, 0, NULL, FILE_END);
  return file;
}

/* True when `path` names the file open as `file`, whatever form either name has (a \\?\ prefix,
 * a short name, a link): the volume and the file index decide, never the texts. */
static int is_open_file(const wchar_t* path, HANDLE file) {
  BY_HANDLE_FILE_INFORMATION a, b;
  if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &a)) return 0;
  HANDLE probe = CreateFileW(path, FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (probe == INVALID_HANDLE_VALUE) return 0;
  int same = GetFileInformationByHandle(probe, &b) &&
             a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
             a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  CloseHandle(probe);
  return same;
}

static HANDLE open_device(const wchar_t* name) {
  return open_inherited(name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
}

/* Whether the process has a usable handle for the stream: one its parent handed over (a
 * console, a redirection, a pipe). A windowed program started from Explorer has none. */
static int has_handle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

/* Attaches a windowed launcher to the console of the program that started it, once. Access is
 * denied when the process has a console already; that one serves as well. */
static int parent_console(void) {
  static int state; /* 0 not tried, 1 attached, -1 none */
  if (!state) {
    state = AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED ? 1 : -1;
  }
  return state > 0;
}

/* Creates the folders of `path` from position `from` on (each one below the other). */
static void create_parents(wchar_t* path, size_t from) {
  for (wchar_t* p = path + from; *p; ++p) {
    if (*p != L'\\' && *p != L'/') continue;
    wchar_t kept = *p;
    *p = 0;
    CreateDirectoryW(path, NULL);
    *p = kept;
  }
}

/* The per-user place of a relative output path: %LOCALAPPDATA%\<launcher name>\<path>. */
static wchar_t* user_path(const wchar_t* relative) {
  wchar_t* folder = wide_user_folder();
  wchar_t* result = folder ? wide_join(folder, L"\\", relative) : NULL;
  if (result) create_parents(result, wcslen(folder) - wcslen(wcsrchr(folder, L'\\')) + 1);
  free(folder);
  return result;
}

typedef struct {
  DWORD handle;
  int type_id, file_id, append_id;
  const char* label;
} stream_t;

/* The file for `stream` at `path`: `first` when that is the file already open for the first
 * stream (one handle for both, lines in order, however either is named), else `path` opened. */
static HANDLE open_stream_file(const stream_t* stream, const wchar_t* path, HANDLE first) {
  return is_open_file(path, first) ? first
                                   : open_output(path, config_number(stream->append_id, 0) != 0);
}

/* Automatic output of a windowed launcher: what its parent handed over, else the parent's
 * console, else the file in the launcher's folder, else the file in the per-user folder, else
 * INVALID_HANDLE_VALUE: nothing. */
static HANDLE automatic_output(const stream_t* stream, const wchar_t* folder, HANDLE first) {
  if (has_handle(stream->handle)) {
    log_line(stream->label, "inherit");
    return GetStdHandle(stream->handle);
  }
  HANDLE console = parent_console() ? open_device(L"CONOUT$") : INVALID_HANDLE_VALUE;
  if (console != INVALID_HANDLE_VALUE) {
    log_line(stream->label, "console");
    return console;
  }
  int relative;
  wchar_t* configured = expanded_path(config_text(stream->file_id), &relative);
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int place = 0; place < 2 && file == INVALID_HANDLE_VALUE && configured && *configured;
       ++place) {
    wchar_t* path = place == 0
                        ? output_full_path(folder, wide_join(configured, NULL, NULL), relative)
                    : relative ? user_path(configured)
                               : NULL;
    if (!path) continue;
    file = open_stream_file(stream, path, first);
    if (file != INVALID_HANDLE_VALUE) log_wide(stream->label, path);
    free(path);
  }
  free(configured);
  return file;
}

int output_redirect(int windowed, const wchar_t* folder) {
  static const stream_t streams[2] = {
      {STD_OUTPUT_HANDLE, CFG_STDOUT_TYPE, CFG_STDOUT_FILE, CFG_STDOUT_APPEND, "output stdout"},
      {STD_ERROR_HANDLE, CFG_STDERR_TYPE, CFG_STDERR_FILE, CFG_STDERR_APPEND, "output stderr"},
  };
  HANDLE first = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 2; ++i) {
    const stream_t* stream = &streams[i];
    long type = config_number(stream->type_id, 2);
    HANDLE file = INVALID_HANDLE_VALUE;
    if (type == kFile ? !*config_text(stream->file_id) : type != kDiscard && !windowed) {
      log_line(stream->label, "inherit");
      continue;
    }
    if (type == kFile) {
      int relative;
      wchar_t* path = expanded_path(config_text(stream->file_id), &relative);
      path = output_full_path(folder, path, relative);
      if (!path) continue;
      log_wide(stream->label, path);
      file = open_stream_file(stream, path, first);
      if (file == INVALID_HANDLE_VALUE) {
        int code = report_system_failure(MSG_FILE_WRITE, path, GetLastError(), NULL);
        free(path);
        return code;
      }
      free(path);
    } else if (type != kDiscard) {
      file = automatic_output(stream, folder, first);
    }
    if (file == INVALID_HANDLE_VALUE) {
      log_line(stream->label, "discard");
      file = open_device(L"NUL");
    }
    SetStdHandle(stream->handle, file);
    if (i == 0) first = file;
  }
  return 0;
}
