/*
 * Keeps one process-wide log handle, null while no log is open; the wide and number forms turn
 * their value into text and pass it to log_line, which writes the whole line at once.
 */
#include "log.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "wtext.h"

static HANDLE log_file; /* null: no log */

void log_open(void) {
  wchar_t* path = wide_getenv(L"OSTREL_LAUNCHER_LOG");
  if (!path) return;
  /* With append access alone, the system puts each write at the file's end, so an existing log
     grows. */
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  log_file = file == INVALID_HANDLE_VALUE ? NULL : file;
  free(path);
}

static void write_bytes(const char* s) {
  DWORD written;
  WriteFile(log_file, s, (DWORD)strlen(s), &written, NULL);
}

void log_line(const char* label, const char* value) {
  if (!log_file) return;
  /* One write a line: the splash screen's thread logs as well, and lines must not mix. */
  text_t line = {0};
  text_append_all(&line, label, value ? " " : "", value ? value : "", "\n", NULL);
  write_bytes(text_str(&line));
  text_free(&line);
}

void log_wide(const char* label, const wchar_t* value) {
  if (!log_file) return;
  /* A null value becomes "", which leaves a blank after the label; log_line given null writes
     none. */
  char* text = value ? wide_to_utf8(value) : NULL;
  log_line(label, text ? text : "");
  free(text);
}

void log_number(const char* label, long value) {
  text_t number = {0};
  text_append_number(&number, value);
  log_line(label, text_str(&number));
  text_free(&number);
}

void log_close(void) {
  if (log_file) CloseHandle(log_file);
  /* Later log calls then do nothing, and a second close skips CloseHandle. */
  log_file = NULL;
}

int log_enabled(void) {
  return log_file != NULL;
}
