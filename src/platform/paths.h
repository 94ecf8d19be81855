// Paths, the installation folder and the current folder. On Windows the separator is the
// backslash; on POSIX hosts "/" plays its role in every path rule and "\" is an ordinary character.
#pragma once

#include <string>

namespace platform {

/// The path separator of this host.
extern const char kPathSeparator;
/// What separates the items of a list of paths (a class path, PATH): ";" on Windows, ":" elsewhere.
extern const char kPathListSeparator;

/// Where the file name of a path begins: just behind the end of its folder part (Windows: the
/// last backslash or colon), or 0 when it has none.
size_t FileNameStart(const std::string& path);

/// Folder of the running program, with a trailing separator.
std::string InstallFolder();
/// Tests point the program at a staged installation; empty restores the real one.
void SetInstallFolderForTesting(const std::string& folder);

/// Absolute against the current folder, "." and ".." removed lexically, links not resolved.
std::string FullPath(const std::string& path);
/// The same against the given folder instead of the current one.
std::string FullPathFrom(const std::string& folder, const std::string& path);

/// True when the path is absolute: it names the same file whatever the current folder.
bool IsFullPath(const std::string& path);

/// The current folder, without trailing separator (except the root).
std::string CurrentFolder();
/// Changes the current folder; false on failure.
bool SetCurrentFolder(const std::string& folder);

/// True when a file (not a folder) of that name exists.
bool FileExists(const std::string& path);

}  // namespace platform
