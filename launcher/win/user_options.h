/* The JVM options a user may add after installation: app.vmoptions beside the launcher, then
 * app.vmoptions in the launcher's per-user folder. */
#ifndef OSTREL_LAUNCHER_USER_OPTIONS_H
#define OSTREL_LAUNCHER_USER_OPTIONS_H

#include <wchar.h>

#include "text.h"

/// Appends the options of both files, in that order, to `out` (each followed by a zero byte)
/// and returns their number. A missing file adds nothing; a file that cannot be read whole is
/// left out whole and named in the diagnostic log.
int user_options_read(const wchar_t* folder, text_t* out);

#endif
