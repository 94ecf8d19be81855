#ifndef OSTREL_LAUNCHER_FILE_PATH_H
#define OSTREL_LAUNCHER_FILE_PATH_H

#include <windows.h>

/* The path the system reached through `handle`, every link resolved, in its plain form (X:\...
 * or \\server\..., without \\?\); allocated, null on failure. */
wchar_t* handle_final_path(HANDLE handle);

/* The file or folder `path` ends at once every link on the way is followed, as
 * handle_final_path gives it; null when it cannot be opened. */
wchar_t* file_final_path(const wchar_t* path);

#endif
