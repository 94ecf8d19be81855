#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {

// Seconds from 1601-01-01 (the start of Windows file times) to 1970-01-01.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kTicksPerSecond = 10000000;

bool IsFolderAt(int folderFd, const dirent* entry) {
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
  // Links are followed, as Windows reports a linked folder as a folder; a dangling link is a file.
  struct stat st;
  return fstatat(folderFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

PathKind Classify(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return PathKind::Missing;
  return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
}

uint32_t EnumerateFolder(const std::string& folder,
                         const std::function<void(const std::string& name, bool isFolder)>& visit) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return static_cast<uint32_t>(errno);
  // The entries are read first and handed out after the folder is closed, so that a visitor that
  // enumerates a subfolder never holds more than one folder open however deep it goes.
  std::vector<std::pair<std::string, bool>> entries;
  uint32_t result = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      result = static_cast<uint32_t>(errno);
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    entries.emplace_back(entry->d_name, IsFolderAt(dirfd(dir), entry));
  }
  closedir(dir);
  for (const auto& [name, isFolder] : entries) visit(name, isFolder);
  errno = static_cast<int>(result);
  return result;
}

// Windows opens the file without sharing, so nobody can change it while it is packed. POSIX has no
// share modes: the file is opened plainly, and readers copy exactly the size they were told so a
// file that grows meanwhile still gives a consistent entry. Folders are refused as Windows does.
// O_NONBLOCK keeps a named pipe from blocking the open; it changes nothing for regular files.
std::unique_ptr<InputFile> InputFile::Open(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return nullptr;
  }
  std::unique_ptr<InputFile> file(new InputFile());
  file->handle_ = fd;
  return file;
}

InputFile::~InputFile() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool InputFile::LastWriteTime(uint64_t& ticks) const {
  struct stat st;
  if (fstat(static_cast<int>(handle_), &st) != 0) return false;
  int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) {
    ticks = 0;  // before 1601: the earliest time a file time can hold
    return true;
  }
  ticks = static_cast<uint64_t>(seconds) * kTicksPerSecond +
          static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  return true;
}

bool InputFile::Size(uint64_t& size) const {
  struct stat st;
  if (fstat(static_cast<int>(handle_), &st) != 0) return false;
  size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return true;
}

long InputFile::Read(char* buffer, unsigned long size) {
  for (;;) {
    ssize_t got = read(static_cast<int>(handle_), buffer, size);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

long InputFile::ReadAt(uint64_t offset, char* buffer, unsigned long size) {
  for (;;) {
    ssize_t got = pread(static_cast<int>(handle_), buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string text = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  if (text.back() != '/') text += '/';
  return text;
}

void NewGuid(uint8_t (&bytes)[16]) {
  size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  if (filled == sizeof bytes) return;
  // No random source: the clock, the process and a counter still make every name unique.
  static uint64_t counter = 0;
  uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  uint64_t mix = (static_cast<uint64_t>(getpid()) << 32) ^ ++counter;
  std::memcpy(bytes, &now, 8);
  std::memcpy(bytes + 8, &mix, 8);
}

bool DeleteFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// What a path stands for when files are compared: an existing file by its identity; a name not
// yet taken by the identity of its folder and the name; a name whose folder is missing too by its
// full path, "." and ".." removed.
struct FileKey {
  enum Kind { Existing, NameInFolder, FullName } kind = FullName;
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;
  bool operator==(const FileKey&) const = default;
};

FileKey KeyOf(const std::string& path, bool follow) {
  FileKey key;
  struct stat st;
  if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) == 0) {
    key.kind = FileKey::Existing;
    key.device = st.st_dev;
    key.inode = st.st_ino;
    return key;
  }
  // The folder as written (the system resolves its links and ".."), or the current one.
  size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!name.empty() && name != "." && name != ".." && stat(folder.c_str(), &st) == 0) {
    key.kind = FileKey::NameInFolder;
    key.device = st.st_dev;
    key.inode = st.st_ino;
    key.name = name;
    return key;
  }
  std::error_code ignored;
  key.name = std::filesystem::absolute(path, ignored).lexically_normal().string();
  return key;
}

}  // namespace

bool SameFile(const std::string& a, bool followA, const std::string& b, bool followB) {
  return KeyOf(a, followA) == KeyOf(b, followB);
}

std::string MakePrivateFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = parent;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  return pattern;
}

bool MakeFolder(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0;
}

bool RenameNew(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

void RemoveFolderTree(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

std::string MakeUniqueFile(const std::string& folderWithSeparator, const std::string& prefix) {
  std::string pattern = folderWithSeparator + prefix + "XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::string();
  close(fd);
  return pattern;
}

bool MarkExecutable(const std::string& path) {
  // The mask is read by setting it, so it is set back at once; the generator has one thread.
  mode_t mask = umask(0);
  umask(mask);
  return chmod(path.c_str(), 0777 & ~mask) == 0;
}

bool MakeLink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

bool CreatePrivateFile(const std::string& path, const std::string& contents) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == contents.size();
  if (close(fd) != 0) ok = false;
  if (!ok) unlink(path.c_str());
  return ok;
}

uint32_t WriteNewFile(const std::string& path, const std::string& contents) {
  // Written whole under a temporary name first, then linked to its name, which fails when that
  // name exists: the file appears complete or not at all, and nothing is ever overwritten.
  uint8_t random[16];
  NewGuid(random);
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, ".new-%02X%02X%02X%02X%02X%02X%02X%02X", random[0],
                random[1], random[2], random[3], random[4], random[5], random[6], random[7]);
  std::string temporary = path + suffix;
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return static_cast<uint32_t>(errno);
  size_t done = 0;
  int error = 0;
  while (done < contents.size()) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && link(temporary.c_str(), path.c_str()) != 0) error = errno;
  unlink(temporary.c_str());
  return static_cast<uint32_t>(error);
}

bool FileSize(const std::string& path, uint64_t& size) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform

namespace platform {

std::FILE* OpenFile(const std::string& path, const char* mode) {
  // Names are bytes here, UTF-8 by convention; "t" is accepted and means nothing.
  std::string plain;
  for (const char* m = mode; *m != '\0'; ++m) {
    if (*m != 't') plain += *m;
  }
  return std::fopen(path.c_str(), plain.c_str());
}

}  // namespace platform
