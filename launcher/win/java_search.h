/* Finds a Java runtime whose jvm.dll suits this launcher: the library named by the
 * configuration, or a search of the places named by the search-order digits. */
#ifndef OSTREL_LAUNCHER_JAVA_SEARCH_H
#define OSTREL_LAUNCHER_JAVA_SEARCH_H

#include <wchar.h>

#include "text.h"

typedef struct {
  wchar_t* dll;     /* the chosen jvm.dll, full path */
  wchar_t* bin;     /* the runtime's bin folder, or null when it has none */
  wchar_t* java;    /* instead of dll: the program to start as a child (a runtime of the other
                       bitness), full path */
  text_t tried;     /* UTF-8, one line per candidate skipped and why: the failure details */
  char version[64]; /* the version the chosen runtime states, "" when unknown */
} java_runtime_t;

/// Fills `runtime` and returns 1 when a runtime passes the checks, else 0 (`tried` then says
/// what was seen). `folder` is the launcher's folder; `minimum` the lowest version, may be "".
/// `kind` is what a runtime of the other bitness may be started through when no runtime of the
/// launcher's own bitness passes: JAVA_CONSOLE java.exe, JAVA_WINDOWED javaw.exe; the first such
/// runtime whose bin folder holds it is then taken as `java`. JAVA_SERVICE: only the launcher's
/// own bitness, as a service runs the virtual machine in its own process.
enum { JAVA_SERVICE = -1, JAVA_CONSOLE = 0, JAVA_WINDOWED = 1 };
int java_search(const wchar_t* folder, const char* jvm_dll, const char* order, const char* minimum,
                int kind, java_runtime_t* runtime);

void java_runtime_free(java_runtime_t* runtime);

#endif
