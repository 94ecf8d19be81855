// Paths on Windows: the backslash separates, "/" is accepted as one too, and every path goes to
// the system in UTF-16.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/wide_win32.h"

namespace platform {

const char kPathSeparator = '\\';
const char kPathListSeparator = ';';

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Empty means that no override is set, so InstallFolder then asks the system.
std::string& InstallFolderOverride() {
  static std::string folder;
  return folder;
}

// The system's full form of a path: "." and ".." removed, "/" turned into "\".
std::string SystemFullPath(const std::string& path) {
  std::wstring wide = Wide(path);
  // Called without a buffer, the function returns the size needed including the terminating null;
  // the second call returns the length without it. A length above size therefore means that the
  // result no longer fits, and the path is given back as it came.
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::vector<wchar_t> buffer(size + 1);
  DWORD length = GetFullPathNameW(wide.c_str(), size + 1, buffer.data(), nullptr);
  if (length == 0 || length > size) return path;
  return Narrow(std::wstring(buffer.data(), length));
}

}  // namespace

size_t FileNameStart(const std::string& path) {
  size_t last = path.find_last_of("\\/:");
  return last == std::string::npos ? 0 : last + 1;
}

std::string InstallFolder() {
  if (!InstallFolderOverride().empty()) return InstallFolderOverride();
  std::vector<wchar_t> buffer(MAX_PATH);
  // A path too long for the buffer is cut, and the call then returns the full buffer size. Only a
  // smaller length proves the path complete; otherwise the buffer doubles, from 260 to 520 and so
  // on.
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) {
      std::string self = Narrow(std::wstring(buffer.data(), length));
      return self.substr(0, FileNameStart(self));
    }
    buffer.resize(buffer.size() * 2);
  }
}

void SetInstallFolderForTesting(const std::string& folder) {
  InstallFolderOverride() = folder;
}

bool IsFullPath(const std::string& path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;  // UNC
  // The separator behind the colon is required because "C:a" depends on the current folder of
  // drive C.
  return path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]);
}

std::string FullPath(const std::string& path) {
  return FullPathFrom(CurrentFolder(), path);
}

std::string FullPathFrom(const std::string& folder, const std::string& path) {
  if (IsFullPath(path)) return SystemFullPath(path);
  // The first two characters of folder serve as the drive: "C:\work" with "\top\app.exe" gives
  // "C:\top\app.exe".
  if (!path.empty() && IsSeparator(path[0])) {
    // Rooted without a drive: on the folder's drive.
    return SystemFullPath(folder.substr(0, 2) + path);
  }
  std::string base = folder;
  // A drive's root such as "C:\" already ends in a separator and gets no second one.
  if (!base.empty() && !IsSeparator(base.back())) base += '\\';
  std::string full = SystemFullPath(base + path);
  // A folder keeps no separator at its end, except a drive's root.
  if (full.size() > 3 && full.back() == '\\') full.pop_back();
  return full;
}

std::string CurrentFolder() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::string();
  std::vector<wchar_t> buffer(size);
  DWORD length = GetCurrentDirectoryW(size, buffer.data());
  // On success the length leaves out the terminating null and is below size. If the current folder
  // became longer between the two calls, the length is not below size and the result is empty.
  if (length == 0 || length >= size) return std::string();
  return Narrow(std::wstring(buffer.data(), length));
}

bool SetCurrentFolder(const std::string& folder) {
  return SetCurrentDirectoryW(Wide(folder).c_str()) != 0;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  // A failed query, for instance on a missing file, yields INVALID_FILE_ATTRIBUTES, which is no
  // set of attribute bits and has to be ruled out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace platform
