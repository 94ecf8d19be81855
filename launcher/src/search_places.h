/* The places a Java runtime is searched in: which ones the search order names, and the folders
 * of the PATH variable that may hold java.exe. All texts are UTF-8. */
#ifndef OSTREL_LAUNCHER_SEARCH_PLACES_H
#define OSTREL_LAUNCHER_SEARCH_PLACES_H

#include "text.h"

#ifdef __cplusplus
extern "C" {
#endif

/// The places named by the search order `order`, each once, in the order of their first
/// mention: the digits 0 to 5, other characters skipped; an empty order names "012345".
/// `places` receives at most six digits and a terminating zero.
void search_places(const char* order, char places[7]);

/// True for a full path, one that does not depend on the current folder or drive: a drive letter
/// with its root (X:\ or X:/) or a UNC or device name (\\server\share, \\?\X:\).
int is_full_path(const char* path);

/// Takes the next folder of the PATH value at `*cursor` that is a full path into `folder`
/// (replacing its text) and moves `*cursor` past it. Entries are separated by ";" outside double
/// quotes, quotes are removed and blanks around an entry dropped; empty and relative entries are
/// skipped, so the current folder is never searched. Returns 1 when a folder was taken, 0 at the
/// end of the value.
int path_next_folder(const char** cursor, text_t* folder);

/// The folder that a variable naming one runtime home (JAVA_HOME) gives, read as a PATH entry
/// is: double quotes removed and the blanks around it dropped, into `folder` (replacing its text).
/// It may still be relative.
void home_variable_folder(const char* value, text_t* folder);

#ifdef __cplusplus
}
#endif

#endif
