/* The text of a message with its argument put in. UTF-8. */
#ifndef OSTREL_LAUNCHER_MESSAGE_FORMAT_H
#define OSTREL_LAUNCHER_MESSAGE_FORMAT_H

#include "command_line.h"
#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Appends `message` to `out` with its first %s replaced by `argument`. An empty argument takes
/// with it the brackets around its %s and the blanks before them, so "Java (min %s) here." reads
/// "Java here." rather than "Java (min ) here.".
void format_message(const char* message, const char* argument, text_t* out);

/// Writes a system error text as FormatMessage gives it with its inserts left in place ("Bad
/// EXE format for %1.") into `out` (when not null; no terminating zero), with %1 replaced by
/// `argument` (the file the failure concerns) and every other insert (%2 to %99, with its
/// !format! part) dropped, so that no insert is ever shown. Returns its length in units.
size_t fill_system_text(const utf16_t* text, const utf16_t* argument, utf16_t* out);

#ifdef __cplusplus
}
#endif

#endif
