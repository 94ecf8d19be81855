/* Extracts the JAR files carried in the launcher (raw-data resource 1) where id 1007 says. */
#ifndef OSTREL_LAUNCHER_EMBEDDED_JARS_H
#define OSTREL_LAUNCHER_EMBEDDED_JARS_H

#include <wchar.h>

#include "text.h"

/// Writes every entry into the extraction folder (a file already there with the same size and
/// time is kept) and appends each file's full path, UTF-8, preceded by ";", to `class_path`.
/// Returns 0, or the exit code of the failure it reported. A launcher without the resource
/// extracts nothing.
int extract_embedded_jars(const wchar_t* folder, const char* folder_name, text_t* class_path);

#endif
