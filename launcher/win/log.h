/* The diagnostic log: when the environment variable OSTREL_LAUNCHER_LOG names a file, the
 * runtime appends to it, in UTF-8, one line for everything it read and decided. */
#ifndef OSTREL_LAUNCHER_LOG_H
#define OSTREL_LAUNCHER_LOG_H

#include <wchar.h>

/// Opens the log named by OSTREL_LAUNCHER_LOG; without it every log call does nothing.
void log_open(void);
/// Appends `label`, a blank and `value` (null for none) as one line.
void log_line(const char* label, const char* value);
/// The same with a wide value.
void log_wide(const char* label, const wchar_t* value);
/// The same with a number.
void log_number(const char* label, long value);
/// True when a log file is open.
int log_enabled(void);
void log_close(void);

#endif
