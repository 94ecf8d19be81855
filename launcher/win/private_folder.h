/* Folders that only the user the launcher runs as may use: the extraction folder below the
 * temporary folder and the class-data folder below %LOCALAPPDATA%. A link in a folder's place,
 * something that is not a folder, or a folder of another user is refused. */
#ifndef OSTREL_LAUNCHER_PRIVATE_FOLDER_H
#define OSTREL_LAUNCHER_PRIVATE_FOLDER_H

#include <windows.h>

/* Checks the folder open as `folder` at `path`: a link, something that is not a folder, or a
 * folder of another user than `user` is refused (ERROR_ACCESS_DENIED and the note why). Its
 * access list goes to `dacl`, held by `*found` (LocalFree). Returns 0 or the Windows error. */
DWORD private_folder_check(const wchar_t* path, HANDLE folder, PSID user, PACL* dacl,
                           PSECURITY_DESCRIPTOR* found, const char** note);

/* Creates the folder `path` so that only `user` can use it (its access list protected from
 * inheritance, `user` its owner), or checks the one already there (private_folder_check), and
 * opens it in `hold` (listing allowed), which the caller keeps open so that the folder cannot be
 * renamed or removed while it is used. `only_user` says whether its access list grants access to
 * `user` (and the system) alone, so that its files can be trusted by size and time. Returns 0, or
 * the Windows error and, for a refusal, the note why (with `hold` closed). */
DWORD private_folder_open(const wchar_t* path, PSID user, int* only_user, HANDLE* hold,
                          const char** note);

#endif
