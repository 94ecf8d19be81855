// Files and folders for packing, file times, temporary names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Opens a file like std::fopen with a UTF-8 name (Windows: through its UTF-16 form, so that no
/// name is lost to the ANSI code page). Text mode ("t") turns "\n" into CR LF on Windows only.
std::FILE* OpenFile(const std::string& path, const char* mode);

enum class PathKind { Missing, File, Folder };
/// What is at the path (links followed).
PathKind Classify(const std::string& path);

/// Enumerates a folder in the system's order, "." and ".." excluded. The callback gets each name
/// and whether it is a folder. Returns 0 when the enumeration ended normally (also for a folder
/// that holds nothing), else the system's error code.
uint32_t EnumerateFolder(const std::string& folder,
                         const std::function<void(const std::string& name, bool isFolder)>& visit);

/// A file opened for reading without sharing. Failures leave LastError() set.
class InputFile {
 public:
  static std::unique_ptr<InputFile> Open(const std::string& path);
  ~InputFile();
  /// Last-write time as 100 ns ticks since 1601-01-01 UTC; false on failure.
  bool LastWriteTime(uint64_t& ticks) const;
  /// Size in bytes; false on failure.
  bool Size(uint64_t& size) const;
  /// Reads up to size bytes; -1 on failure, 0 at the end.
  long Read(char* buffer, unsigned long size);
  /// Reads up to size bytes from the given offset, wherever Read has got to; -1 on failure, 0 at
  /// or past the end. Read goes on from where it was.
  long ReadAt(uint64_t offset, char* buffer, unsigned long size);

 private:
  InputFile() = default;
  intptr_t handle_ = -1;
};

/// The user's temporary folder with a trailing separator ($TMPDIR or /tmp on POSIX).
std::string TempFolder();
/// 16 random bytes from the system.
void NewGuid(uint8_t (&bytes)[16]);
/// Deletes a file; false when it could not (missing included).
bool DeleteFile(const std::string& path);
/// Creates a new file that only the current user may read, with the given contents; fails when
/// the name exists (links included). A file that could not be written whole is removed.
bool CreatePrivateFile(const std::string& path, const std::string& contents);
/// Creates a new file with the given contents, complete or not at all; never replaces an
/// existing file. 0, or the system's error code (EEXIST-like when the name is taken).
uint32_t WriteNewFile(const std::string& path, const std::string& contents);
/// Size of a file in bytes; false when it cannot be read.
bool FileSize(const std::string& path, uint64_t& size);
/// True when standard output is a terminal, where progress is shown.
bool StandardOutputIsTerminal();
/// Puts the file from in the place of to in one step (both in the same folder); false on failure,
/// when both are left as they were.
bool ReplaceFile(const std::string& from, const std::string& to);

/// True when the path names a regular file or a link to one: not a folder, pipe or device, which
/// a tool would wait on forever or read as something else.
bool IsRegularFile(const std::string& path);
/// True when the two paths name one file, whatever way each is written. A path that names an
/// existing file stands for that file's identity (POSIX: device and inode; Windows: volume serial
/// number and file index), so links, hard links, "." and ".." are seen through; its last link is
/// followed only when follow says so (an output is replaced, never written through its link). A
/// path that names nothing yet stands for its name in the folder it would be created in (that
/// folder by its identity; Windows: the name's letter case ignored). An existing file and a name
/// not yet taken are never the same.
bool SameFile(const std::string& a, bool followA, const std::string& b, bool followB);

/// Creates a new folder only the user can use, named prefix and a unique suffix, in parent.
/// Returns its path, or empty with LastError() set.
std::string MakePrivateFolder(const std::string& parent, const std::string& prefix);
/// Creates one new folder with the permissions a new folder gets (POSIX: 0777 less the umask;
/// Windows: the access list its parent passes on). false with LastError() set, also when the name
/// is taken.
bool MakeFolder(const std::string& path);
/// Renames from to to in one step when nothing has the name to yet (a folder too); false with
/// LastError() set when something has, and both are left as they were.
bool RenameNew(const std::string& from, const std::string& to);
/// Removes a folder and everything in it. Links inside are removed, never followed.
void RemoveFolderTree(const std::string& folder);
/// Creates a new empty file named prefix and a unique suffix in folder (the path of folder ends in
/// a separator, or is empty for the current folder). Returns its path, or empty with LastError().
std::string MakeUniqueFile(const std::string& folderWithSeparator, const std::string& prefix);
/// Marks a finished output as a program, with the permissions a new file gets.
bool MarkExecutable(const std::string& path);
/// Makes link a symbolic link to target; false with LastError() set.
bool MakeLink(const std::string& target, const std::string& link);
/// Renames from to to in one step, replacing what to names (a link is replaced itself, its target
/// is untouched). false with LastError() set, and then to is as it was.
bool ReplaceFile(const std::string& from, const std::string& to);

}  // namespace platform
