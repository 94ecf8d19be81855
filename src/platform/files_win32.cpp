// Files on Windows, all opened through their UTF-16 names.
#include <objbase.h>
#include <windows.h>
// windows.h names these after its own functions; the platform's own are meant below.
#undef DeleteFile
#undef ReplaceFile

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/wide_win32.h"

namespace platform {

namespace {

std::string RandomSuffix() {
  uint8_t random[16];
  NewGuid(random);
  char text[20];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", random[0], random[1], random[2],
                random[3], random[4], random[5]);
  return text;
}

bool WriteAll(HANDLE file, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(contents.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, contents.data() + done, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// A new file of that name, or INVALID_HANDLE_VALUE with the last error set (ERROR_FILE_EXISTS when
// the name is taken).
HANDLE CreateNew(const std::string& path) {
  return CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (isFolder && !isLink) {
        RemoveTree(path);
      } else if (isFolder) {
        RemoveDirectoryW(path.c_str());  // a link to a folder: the link goes, never its contents
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only files go too
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

PathKind Classify(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}

uint32_t EnumerateFolder(const std::string& folder,
                         const std::function<void(const std::string& name, bool isFolder)>& visit) {
  std::wstring pattern = Wide(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  // Read whole before anything is visited, so that no more than one search is open at a time.
  std::vector<std::pair<std::string, bool>> entries;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.emplace_back(Narrow(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  } while (FindNextFileW(find, &found));
  DWORD error = GetLastError();
  FindClose(find);
  for (const auto& [name, isFolder] : entries) visit(name, isFolder);
  uint32_t result = error == ERROR_NO_MORE_FILES ? 0 : error;
  SetLastError(result);
  return result;
}

std::unique_ptr<InputFile> InputFile::Open(const std::string& path) {
  // No sharing: nobody changes the file while it is packed. A folder cannot be opened this way.
  HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  std::unique_ptr<InputFile> file(new InputFile());
  file->handle_ = reinterpret_cast<intptr_t>(handle);
  return file;
}

InputFile::~InputFile() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool InputFile::LastWriteTime(uint64_t& ticks) const {
  FILETIME written;
  if (!GetFileTime(reinterpret_cast<HANDLE>(handle_), nullptr, nullptr, &written)) return false;
  ticks = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  return true;
}

bool InputFile::Size(uint64_t& size) const {
  LARGE_INTEGER value;
  if (!GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &value)) return false;
  size = static_cast<uint64_t>(value.QuadPart);
  return true;
}

long InputFile::Read(char* buffer, unsigned long size) {
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), buffer, size, &got, nullptr)) return -1;
  return static_cast<long>(got);
}

long InputFile::ReadAt(uint64_t offset, char* buffer, unsigned long size) {
  // A positioned read moves the file pointer: it is put back, so Read goes on where it was.
  HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) return -1;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  bool ok = ReadFile(handle, buffer, size, &got, &at) != 0;
  DWORD error = GetLastError();
  SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
  if (!ok) {
    if (error == ERROR_HANDLE_EOF) return 0;
    SetLastError(error);
    return -1;
  }
  return static_cast<long>(got);
}

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) return std::string();
  std::string text = Narrow(std::wstring(buffer, length));
  if (!text.empty() && text.back() != '\\') text += '\\';
  return text;
}

void NewGuid(uint8_t (&bytes)[16]) {
  GUID guid;
  if (CoCreateGuid(&guid) == S_OK) {
    static_assert(sizeof guid == sizeof bytes);
    std::memcpy(bytes, &guid, sizeof bytes);
    return;
  }
  // No GUID: the clock, the process and a counter still make every name unique.
  static uint64_t counter = 0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint64_t mix = (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^ ++counter;
  std::memcpy(bytes, &now.QuadPart, 8);
  std::memcpy(bytes + 8, &mix, 8);
}

bool DeleteFile(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) != 0;
}

bool CreatePrivateFile(const std::string& path, const std::string& contents) {
  // The user's temporary folder, where these files go, is the user's own.
  HANDLE file = CreateNew(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(file, contents);
  if (!CloseHandle(file)) ok = false;
  if (!ok) DeleteFileW(Wide(path).c_str());
  return ok;
}

uint32_t WriteNewFile(const std::string& path, const std::string& contents) {
  // Written whole under a temporary name, then moved to its name without replacing anything: the
  // file appears complete or not at all.
  std::string temporary = path + ".new-" + RandomSuffix();
  HANDLE file = CreateNew(temporary);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD error = 0;
  if (!WriteAll(file, contents)) error = GetLastError() != 0 ? GetLastError() : ERROR_DISK_FULL;
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0 && !MoveFileExW(Wide(temporary).c_str(), Wide(path).c_str(), 0)) {
    error = GetLastError();
  }
  if (error != 0) DeleteFileW(Wide(temporary).c_str());
  return error;
}

bool FileSize(const std::string& path, uint64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

bool RenameNew(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) != 0;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool IsRegularFile(const std::string& path) {
  DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

namespace {

// What a path stands for when files are compared: an existing file by its identity; a name not
// yet taken by the identity of its folder and the name in upper case (the file system ignores
// case); a name whose folder is missing too by its full path, in upper case.
struct FileKey {
  enum Kind { Existing, NameInFolder, FullName } kind = FullName;
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  std::wstring name;
  bool operator==(const FileKey&) const = default;
};

bool IdentityOf(const std::wstring& path, bool follow, FileKey& key) {
  HANDLE file = CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT),
      nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!ok) return false;
  key.volume = info.dwVolumeSerialNumber;
  key.indexHigh = info.nFileIndexHigh;
  key.indexLow = info.nFileIndexLow;
  return true;
}

std::wstring UpperCase(const std::wstring& text) {
  std::wstring upper = text;
  if (!upper.empty()) {
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  }
  return upper;
}

FileKey KeyOf(const std::string& path, bool follow) {
  FileKey key;
  std::wstring wide = Wide(path);
  if (IdentityOf(wide, follow, key)) {
    key.kind = FileKey::Existing;
    return key;
  }
  size_t cut = wide.find_last_of(L"\\/:");
  std::wstring folder = cut == std::wstring::npos ? L"." : wide.substr(0, cut + 1);
  std::wstring name = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
  if (!name.empty() && name != L"." && name != L".." && IdentityOf(folder, true, key)) {
    key.kind = FileKey::NameInFolder;
    key.name = UpperCase(name);
    return key;
  }
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::vector<wchar_t> buffer(size + 1);
  DWORD length = size == 0 ? 0 : GetFullPathNameW(wide.c_str(), size + 1, buffer.data(), nullptr);
  key.name = UpperCase(length == 0 || length > size ? wide : std::wstring(buffer.data(), length));
  return key;
}

}  // namespace

bool SameFile(const std::string& a, bool followA, const std::string& b, bool followB) {
  return KeyOf(a, followA) == KeyOf(b, followB);
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
  std::string base = parent;
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string folder = base + prefix + RandomSuffix();
    if (CreateDirectoryW(Wide(folder).c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

void RemoveFolderTree(const std::string& folder) {
  RemoveTree(Wide(folder));
}

std::string MakeUniqueFile(const std::string& folderWithSeparator, const std::string& prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = folderWithSeparator + prefix + RandomSuffix();
    HANDLE file = CreateNew(path);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return path;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return std::string();
  }
  return std::string();
}

bool MarkExecutable(const std::string&) {
  // A Windows program is one by its name; there is nothing to mark.
  return true;
}

bool MakeLink(const std::string& target, const std::string& link) {
  std::wstring from = Wide(link);
  std::wstring to = Wide(target);
  if (CreateSymbolicLinkW(from.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    return true;
  }
  // Links need a privilege most users lack; a copy plays the same role for a file that is read.
  return CopyFileW(to.c_str(), from.c_str(), TRUE) != 0;
}

}  // namespace platform
