// Paths, the installation folder and the current folder. On Windows the separator is the
// backslash; on POSIX hosts "/" plays its role in every path rule and "\" is an ordinary character.
#pragma once

#include <string>

namespace platform {

/// The path separator of this host.
extern const char kPathSeparator;

/// True when c ends the folder part of a path on this host (Windows: backslash or colon).
bool IsFolderSeparator(char c);

/// Folder of the running program, with a trailing separator.
std::string InstallFolder();
/// Tests point the program at a staged installation; empty restores the real one.
void SetInstallFolderForTesting(const std::string& folder);

/// Absolute against the current folder, "." and ".." removed lexically, links not resolved.
std::string FullPath(const std::string& path);

/// The current folder, without trailing separator (except the root).
std::string CurrentFolder();
/// Changes the current folder; false on failure.
bool SetCurrentFolder(const std::string& folder);

/// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& path);

}  // namespace platform
