#include "report.h"

#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "dll_functions.h"
#include "launcher_contract.h"
#include "log.h"
#include "message_format.h"
#include "resources.h"
#include "splash.h"
#include "window_api.h"
#include "wtext.h"

static int report_windowed;
static HANDLE report_handle; /* null or INVALID_HANDLE_VALUE: none */

void report_init(int windowed, void* error_handle) {
  report_windowed = windowed;
  report_handle = (HANDLE)error_handle;
}

/* The message with its argument (UTF-8; null for none) put in (see format_message). */
static wchar_t* message_with(const wchar_t* message, const char* argument) {
  char* utf8_message = wide_to_utf8(message);
  text_t text = {0};
  if (utf8_message) format_message(utf8_message, argument ? argument : "", &text);
  wchar_t* wide = text.failed || !text.data ? NULL : utf8_to_wide(text_str(&text));
  text_free(&text);
  free(utf8_message);
  return wide;
}

typedef struct {
  const wchar_t* message;
  const wchar_t* details;
} dialog_texts_t;

static INT_PTR CALLBACK error_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const dialog_texts_t* texts = (const dialog_texts_t*)lparam;
    window_api.SetDlgItemTextW(dialog, DLG_MESSAGE, texts->message);
    window_api.SetDlgItemTextW(dialog, DLG_DETAILS, texts->details ? texts->details : L"");
    HICON icon = window_api.LoadIconW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(RES_ID));
    if (!icon) icon = window_api.LoadIconW(NULL, (LPCWSTR)IDI_ERROR);
    window_api.SendDlgItemMessageW(dialog, DLG_ICON, STM_SETICON, (WPARAM)icon, 0);
    wchar_t shown[512];
    if (window_api.GetDlgItemTextW(dialog, DLG_MESSAGE, shown, 512))
      log_wide("dialog message", shown);
    log_line("dialog shown", NULL);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    window_api.EndDialog(dialog, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

static void write_error(const wchar_t* text) {
  DWORD mode, written;
  if (report_handle == INVALID_HANDLE_VALUE || report_handle == NULL) return;
  if (GetConsoleMode(report_handle, &mode)) {
    WriteConsoleW(report_handle, text, (DWORD)wcslen(text), &written, NULL);
    return;
  }
  char* bytes = wide_to_utf8(text);
  if (bytes) WriteFile(report_handle, bytes, (DWORD)strlen(bytes), &written, NULL);
  free(bytes);
}

/* The page where Java can be downloaded, offered with message 4; null when there is none. */
static wchar_t* report_page;
/* Its label on a line of its own; without the line break where the text starts a line. */
static const wchar_t kPageLabel[] = L"\r\nDownload page: ";

/* Asks in a message box, whose whole text can be copied with Ctrl+C, whether to open the
 * download page, and opens it with the shell (loaded only for this) on Yes. */
static void offer_page(const wchar_t* shown, const wchar_t* details) {
  wchar_t* head = wide_join(shown, L"\r\n\r\n", details);
  wchar_t* tail = wide_join(kPageLabel, report_page, L"\r\nOpen it?");
  wchar_t* all = head && tail ? wide_join(head, tail, NULL) : NULL;
  log_line("dialog shown", NULL);
  if (window_api.MessageBoxW(NULL, all ? all : shown, L"Java", MB_YESNO | MB_ICONERROR) == IDYES) {
    struct {
      DLL_FUNCTION_SLOT(ShellExecuteW)
    } shell;
    log_number("download page opened",
               load_dll_functions(L"shell32.dll", DLL_FUNCTION_NAME(ShellExecuteW), &shell, 1) &&
                   (INT_PTR)shell.ShellExecuteW(NULL, L"open", report_page, NULL, NULL,
                                                SW_SHOWNORMAL) > 32);
  }
  free(all);
  free(tail);
  free(head);
}

/* Shows `shown` with its details: the error dialog, or standard error. */
static void show_failure(const wchar_t* shown, const wchar_t* details, int code) {
  log_wide("failure text", shown);
  if (details) log_wide("failure details", details);
  log_number("exit code", code);
  if (report_windowed && window_api_load() && report_page) {
    offer_page(shown, details ? details : L"");
  } else if (report_windowed && window_api_load()) {
    dialog_texts_t texts = {shown, details};
    if (window_api.DialogBoxParamW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(RES_ID), NULL,
                                   error_dialog, (LPARAM)&texts) <= 0) {
      window_api.MessageBoxW(NULL, shown, L"Error", MB_OK | MB_ICONERROR);
    }
  } else {
    write_error(shown);
    write_error(L"\r\n");
    if (details && *details) {
      write_error(details);
      write_error(L"\r\n");
    }
    if (report_page) {
      write_error(kPageLabel + 2);
      write_error(report_page);
      write_error(L"\r\n");
    }
  }
}

/* The built-in texts of failures without a message of the table (ids 0 and below). */
static const wchar_t* const builtin_texts[] = {
    L"The launcher ran out of memory while preparing %s.",
    L"The service %s cannot be installed.",
    L"The service %s cannot be removed.",
};

/* Shows message `message_id` with `argument` (UTF-8; may be null) and returns its exit code. */
static int report_message(int message_id, const char* argument, const wchar_t* details) {
  const wchar_t* message =
      message_id > 0 ? message_text(message_id) : builtin_texts[message_id < -2 ? 0 : -message_id];
  wchar_t* text = message_with(message, argument);
  int code = message_id > 0    ? kFailureExitBase + message_id
             : message_id == 0 ? kOutOfMemoryExit
                               : kServiceFailureExit;
  splash_close(); /* before any dialog, which it would cover */
  log_number("failure", message_id);
  show_failure(text ? text : message, details, code);
  free(text);
  return code;
}

int report_failure(int message_id, const wchar_t* argument, const wchar_t* details) {
  char* utf8 = argument ? wide_to_utf8(argument) : NULL;
  int code = report_message(message_id, utf8, details);
  free(utf8);
  return code;
}

int report_failure_utf8(int message_id, const char* argument, const char* details) {
  wchar_t* wide = details && *details ? utf8_to_wide(details) : NULL;
  int code = report_message(message_id, argument, wide);
  free(wide);
  return code;
}

int report_no_java(const char* minimum, const char* details, const char* page) {
  report_page = page && *page ? utf8_to_wide(page) : NULL;
  wchar_t* wide = utf8_to_wide(details);
  int code = report_message(MSG_NO_JAVA, minimum, wide);
  free(wide);
  free(report_page);
  report_page = NULL;
  return code;
}

int report_system_failure(int message_id, const wchar_t* argument, unsigned long error,
                          const wchar_t* note) {
  wchar_t* system_text = NULL;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      NULL, error, 0, (LPWSTR)&system_text, 0, NULL);
  /* The inserts of the system's text ("Bad EXE format for %1.") name the file concerned. */
  const utf16_t* file = (const utf16_t*)(argument ? argument : L"");
  size_t length = system_text ? fill_system_text((const utf16_t*)system_text, file, NULL) : 0;
  wchar_t* filled = system_text ? (wchar_t*)malloc(sizeof(wchar_t) * (length + 1)) : NULL;
  if (filled) filled[fill_system_text((const utf16_t*)system_text, file, (utf16_t*)filled)] = 0;
  wchar_t number[32];
  if (!filled) _snwprintf(number, 32, L"System error %lu.", error);
  number[31] = 0;
  wchar_t* details = wide_join(note, note ? L" " : NULL, filled ? filled : number);
  int code = report_failure(message_id, argument, details ? details : L"");
  free(details);
  free(filled);
  LocalFree(system_text);
  return code;
}

wchar_t* message_filled(int message_id, const wchar_t* argument) {
  char* utf8 = argument ? wide_to_utf8(argument) : NULL;
  wchar_t* text = message_with(message_text(message_id), utf8);
  free(utf8);
  return text;
}

/* Writes `text` and a line break to the standard stream `which` as it is now. */
static void write_line_to(DWORD which, const wchar_t* text) {
  HANDLE saved = report_handle;
  report_handle = GetStdHandle(which);
  write_error(text);
  write_error(L"\r\n");
  report_handle = saved;
}

void report_notice(int message_id, const wchar_t* argument) {
  wchar_t* text = message_filled(message_id, argument);
  const wchar_t* shown = text ? text : message_text(message_id);
  log_wide("notice", shown);
  if (report_windowed && window_api_load()) {
    window_api.MessageBoxW(NULL, shown, argument, MB_OK | MB_ICONINFORMATION);
  } else {
    write_line_to(STD_OUTPUT_HANDLE, shown);
  }
  free(text);
}

void report_warning(const char* text) {
  wchar_t* wide = utf8_to_wide(text);
  log_line("warning", text);
  if (wide) write_line_to(STD_ERROR_HANDLE, wide);
  free(wide);
}
