/* Text conversions and small wide-string helpers of the Windows layer. Every returned text is
 * allocated with malloc and owned by the caller; null means memory ran out. */
#ifndef OSTREL_LAUNCHER_WTEXT_H
#define OSTREL_LAUNCHER_WTEXT_H

#include <windows.h>

#include "text.h"

/// UTF-8 to UTF-16.
wchar_t* utf8_to_wide(const char* s);
/// UTF-16 to UTF-8.
char* wide_to_utf8(const wchar_t* s);
/// Bytes in the ANSI code page to UTF-16.
wchar_t* ansi_to_wide(const char* s);
/// UTF-16 to the ANSI code page; `lossy` is set when a character had no equivalent.
char* wide_to_ansi(const wchar_t* s, int* lossy);
/// The concatenation of up to three texts (null ones are skipped).
wchar_t* wide_join(const wchar_t* a, const wchar_t* b, const wchar_t* c);
/// The value of an environment variable, or null when it is not set.
wchar_t* wide_getenv(const wchar_t* name);
/// A variable_lookup_fn over the process environment (`context` is unused): appends the value of
/// `name` to `out` as UTF-8 and returns 1, or returns 0 when it is not set.
int environment_lookup(void* context, const char* name, text_t* out);
/// The full path of the launcher's own executable.
wchar_t* wide_module_path(void);
/// The launcher's per-user folder, %LOCALAPPDATA%\<launcher name> (the executable's name without
/// its extension), whether it exists or not; null when LOCALAPPDATA is not set.
wchar_t* wide_user_folder(void);
/// The folder part of `path` without its last backslash, in place.
void wide_strip_last(wchar_t* path);
/// True when a file (not a folder) exists at `path`.
int wide_file_exists(const wchar_t* path);
/// True when a folder exists at `path`.
int wide_folder_exists(const wchar_t* path);

#endif
