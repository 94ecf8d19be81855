/* Standard output and standard error of the application (ids 1025 to 1028, 1042, 1043). */
#ifndef OSTREL_LAUNCHER_OUTPUT_H
#define OSTREL_LAUNCHER_OUTPUT_H

#include <wchar.h>

/// Points the process's standard output and error where the configuration says, before the
/// virtual machine starts. Returns 0, or the exit code of the failure it reported.
int output_redirect(int windowed, const wchar_t* folder);

#endif
