/* Extracts the JAR files carried in the launcher (raw-data resource 1) where id 1007 says. A
 * piece of its own, linked only into launchers that carry them (see pieces.h). */
#ifndef OSTREL_LAUNCHER_EMBEDDED_JARS_H
#define OSTREL_LAUNCHER_EMBEDDED_JARS_H

#include <wchar.h>

#include "pieces.h"
#include "text.h"

/// Writes every entry into the extraction folder and appends each file's full path, UTF-8 and
/// followed by a zero byte, to `extracted`, counting them in `count`. A file already there is
/// kept when it is the entry's (the same size and time inside a folder only this user can
/// write, the same content anywhere else). Returns 0, or the exit code of the failure it
/// reported. A launcher without the resource extracts nothing.
PIECE_ENTRY int extract_embedded_jars(const wchar_t* folder, text_t* extracted, int* count);

#endif
