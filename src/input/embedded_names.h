// The names embedded JAR files are carried under, checked by the launcher's own rules: a name a
// launcher would refuse at every start is refused when the launcher is built.
#pragma once

#include <string>
#include <vector>

/// Why the files (full paths) cannot all be embedded, naming the first one at fault: a launcher
/// cannot extract a file of its name (a device name, a character Windows file names cannot hold,
/// ...), or would take its name for an earlier file's (ASCII letter case aside; the same file
/// twice included). Empty when they can.
std::string EmbeddedJarsProblem(const std::vector<std::string>& paths);

/// Why a launcher refuses to write a file of this name, as the end of a message, for a fault of
/// archive_name_fault.
std::string ArchiveNameFaultText(int fault);
