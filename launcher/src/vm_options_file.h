/* The app.vmoptions files a user may edit after installation: JVM options, one per line, given
 * after the launcher's own. The text is UTF-8, with or without a byte order mark; lines end at
 * LF, CR LF or CR; blanks (spaces and tabs) around a line are dropped; empty lines and lines
 * whose first non-blank character is # are skipped; %NAME% is expanded as in the launcher's
 * built-in options. A file that cannot be read whole as such a text is left out whole, never
 * half-way applied. */
#ifndef OSTREL_LAUNCHER_VM_OPTIONS_FILE_H
#define OSTREL_LAUNCHER_VM_OPTIONS_FILE_H

#include <stddef.h>

#include "launch_options.h"
#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  /// The largest file read; a larger one is refused.
  VM_OPTIONS_MAX_FILE = 1 << 20
};

/// Why a file was refused.
typedef enum {
  VM_OPTIONS_FINE = 0,
  VM_OPTIONS_NOT_UTF8,  /* a line is not valid UTF-8 */
  VM_OPTIONS_NUL,       /* a line holds a zero byte (as text saved in UTF-16 does) */
  VM_OPTIONS_TOO_LARGE, /* the file is larger than VM_OPTIONS_MAX_FILE */
  VM_OPTIONS_UNREADABLE /* the file cannot be opened or read (set by the caller) */
} vm_options_problem_t;

typedef struct {
  vm_options_problem_t problem;
  int line; /* 1-based; 0 when the problem is the whole file's */
} vm_options_error_t;

/// Reads the `size` bytes of a file. When every line can be read, appends each option, its
/// variables expanded, followed by a zero byte, to `out` and returns the number of options (an
/// option that expands to nothing is dropped). A module option that java takes with its value as
/// the next word (--add-opens and the like) written with blanks before its value becomes
/// name=value. Otherwise returns -1, fills `error` and leaves `out` as it was. Returns -2 when
/// memory ran out (`error` then says VM_OPTIONS_UNREADABLE).
int vm_options_parse(const char* bytes, size_t size, text_t* out, variable_lookup_fn lookup,
                     void* context, vm_options_error_t* error);

/// The English text of a problem, for the diagnostic log ("not UTF-8", ...).
const char* vm_options_problem_text(vm_options_problem_t problem);

#ifdef __cplusplus
}
#endif

#endif
