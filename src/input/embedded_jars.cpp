// The archive of embedded JAR files, read back by the launcher runtime:
//   entry count (uint32), then per entry: name and a zero byte, last-write time (uint64, 100 ns
//   ticks since 1601), size (uint32), the file's bytes. Every integer is little-endian.
#include "input/embedded_jars.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "input/embedded_names.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"

namespace {

constexpr uint32_t kGrowStep = 1024;
constexpr size_t kCopyBlock = 4096;
constexpr const char* kLocation = "Project::GenerateJars";
// Source lines of the failing operations as the launcher's users know them from every report.
constexpr int32_t kOpenLine = 581;
constexpr int32_t kSizeLine = 595;
constexpr int32_t kReadLine = 604;
// A size field with every bit set means "unknown" to Windows, so the largest size that can be
// written is one less.
constexpr uint64_t kLargestSize = 0xFFFFFFFEull;

bool EndsWithJarOrZip(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tail == ".jar" || tail == ".zip";
}

// The archive's output stream; a failed write is remembered and reported once, at the end.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(const std::string& path) : path_(path) {
    file_ = platform::OpenFile(path, "wb");
    if (file_ == nullptr) throw MakeFileWriteException(path);
  }
  ~ArchiveWriter() {
    if (file_ != nullptr) std::fclose(file_);
  }
  ArchiveWriter(const ArchiveWriter&) = delete;
  ArchiveWriter& operator=(const ArchiveWriter&) = delete;

  void Bytes(const void* data, size_t size) {
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  }
  void U32(uint32_t value) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    Bytes(bytes, sizeof bytes);
  }
  void U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
  }
  /// Closes the file. A write that failed (a full disk, say) must not leave an archive that
  /// passes for a good one, so it fails here naming the archive.
  void Close() {
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !closed) throw MakeFileWriteException(path_);
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace

void growable_append(growable_t* list, const char* text) {
  if (text == nullptr || *text == '\0') return;
  size_t size = std::strlen(text);
  // The counts are 32 bits wide; a list that would outgrow them cannot be held.
  if (size > 0x0FFFFFFFu || list->length + size > 0x7FFFFFFFu) throw std::bad_alloc();
  uint32_t length = static_cast<uint32_t>(size);
  uint32_t step = length * 4 > kGrowStep ? length * 4 : kGrowStep;
  if (list->text == nullptr) {
    list->text = static_cast<char*>(std::calloc(step, 1));
    if (list->text == nullptr) throw std::bad_alloc();
    list->capacity = step;
    list->length = 0;
  } else if (list->length + length > list->capacity - 1) {
    char* grown = static_cast<char*>(std::realloc(list->text, list->capacity + step));
    if (grown == nullptr) throw std::bad_alloc();
    std::memset(grown + list->capacity, 0, step);
    list->text = grown;
    list->capacity += step;
  }
  std::memcpy(list->text + list->length, text, length + 1);
  list->length += length;
}

char* next_item(char* text, const char* delimiters, char** cursor) {
  char* at = text != nullptr ? text : *cursor;
  if (at == nullptr) return nullptr;
  at += std::strspn(at, delimiters);
  if (*at == '\0') {
    *cursor = nullptr;
    return nullptr;
  }
  char* end = at + std::strcspn(at, delimiters);
  if (*end != '\0') {
    *end = '\0';
    *cursor = end + 1;
  } else {
    *cursor = end;
  }
  return at;
}

path_kind classify_path(const char* path) {
  if (std::strchr(path, '%') != nullptr) return path_file;
  switch (platform::Classify(path)) {
    case platform::PathKind::Missing:
      return path_missing;
    case platform::PathKind::Folder:
      return path_folder;
    case platform::PathKind::File:
      break;
  }
  return path_file;
}

namespace {

std::string ErrorReason(uint32_t code) {
  std::string text = platform::ErrorText(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Adds the matching files below the folder to found; false when a folder could not be listed
// (found.refusal says which). ancestors are the folders being scanned, outermost first.
bool ScanFolder(const std::string& folder, std::vector<std::string>& ancestors,
                EmbeddedFiles& found) {
  // The folder to list: one trailing separator removed, except from the root itself.
  std::string listed = folder;
  if (listed.size() > 1 && listed.back() == platform::kPathSeparator) listed.pop_back();

  std::vector<std::pair<std::string, bool>> entries;
  uint32_t result = platform::EnumerateFolder(listed, [&](const std::string& name, bool isFolder) {
    entries.emplace_back(name, isFolder);
  });
  if (result != 0) {
    // Whatever the folder holds would be lost without a word: the build stops instead.
    found.refusedPath = folder;
    found.refusal = folder + ": the folder cannot be read: " + ErrorReason(result);
    return false;
  }

  // Files and subfolders are taken in the order they were listed, each below the folder as it
  // was passed (a trailing separator stays, as the user wrote it).
  ancestors.push_back(folder);
  for (const auto& [name, isFolder] : entries) {
    std::string path = folder + platform::kPathSeparator + name;
    if (isFolder) {
      const std::string* loop = nullptr;
      for (const std::string& ancestor : ancestors) {
        if (platform::SameFile(path, true, ancestor, true)) loop = &ancestor;
      }
      if (loop != nullptr) {
        found.skipped.push_back(path + ": a link back to " + *loop +
                                ", whose files are taken once");
      } else if (!ScanFolder(path, ancestors, found)) {
        return false;
      }
    } else if (EndsWithJarOrZip(name)) {
      found.files.push_back(path);
    } else {
      found.skipped.push_back(path + ": not a .jar or .zip file");
    }
  }
  ancestors.pop_back();
  return true;
}

}  // namespace

EmbeddedFiles CollectEmbeddedJars(const std::string& list) {
  EmbeddedFiles found;
  size_t start = 0;
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    std::string item = list.substr(start, bar - start);
    start = bar + 1;
    if (item.empty()) continue;
    switch (classify_path(item.c_str())) {
      case path_missing:
        found.missing = true;
        found.refusedPath = item;
        found.refusal = item + ": no such file or folder";
        break;
      case path_file:
        found.files.push_back(item);
        break;
      case path_folder: {
        std::vector<std::string> ancestors;
        ScanFolder(item, ancestors, found);
        break;
      }
    }
    if (!found.refusal.empty()) {
      found.files.clear();
      break;
    }
  }
  return found;
}

// Windows names an entry from its path's last backslash on, and a folder scan there always joins
// folder and file with a backslash, so a scanned file is named "\app.jar". Here the folder
// separator is "/" (the scan joins with it), while a backslash is an ordinary character of a file
// name. The name is therefore taken from the last "/" or backslash, whichever comes later, and
// always written with a backslash: the archive holds exactly the bytes Windows would write for the
// same files, and a file name holding a backslash can never smuggle folder parts (such as "..\")
// into the name the launcher extracts to.
std::string archive_entry_name(const char* path) {
  const char* cut = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == platform::kPathSeparator) cut = p;
  }
  if (cut == nullptr) return path;
  return std::string("\\") + (cut + 1);
}

bool Project::GenerateJars(const std::string& archivePath, ConsoleInterface* console) const {
  if (EmbeddedJars.empty()) throw MakeFileReadException("Invalid CLASSPATH");

  EmbeddedFiles found = CollectEmbeddedJars(EmbeddedJars);
  if (found.missing) throw MakeFileReadException(found.refusedPath);
  if (!found.refusal.empty()) throw RuntimeException(found.refusal);
  if (found.files.empty()) return false;
  const std::vector<std::string>& entries = found.files;

  // Every name as the launcher will meet it, before anything is written: a name it refuses
  // would stop every start of the launcher.
  std::string problem = EmbeddedJarsProblem(entries);
  if (!problem.empty()) throw InputRefused("embed.jars: " + problem);

  ArchiveWriter archive(archivePath);
  archive.U32(static_cast<uint32_t>(entries.size()));
  std::vector<char> block(kCopyBlock);
  for (const std::string& path : entries) {
    const char* entry = path.c_str();
    if (console != nullptr) console->Print("Attaching %s ...", entry);
    std::unique_ptr<platform::InputFile> input = platform::InputFile::Open(entry);
    if (!input) throw MakeWin32Exception(platform::LastError(), kLocation, kOpenLine);

    // The size comes first, before anything of the entry is written: a file too large for the
    // 32-bit size field is refused rather than packed with a size that differs from its bytes.
    uint64_t size = 0;
    if (!input->Size(size)) throw MakeWin32Exception(platform::LastError(), kLocation, kSizeLine);
    if (size > kLargestSize) throw MakeWin32Exception(EFBIG, kLocation, kSizeLine);

    std::string name = archive_entry_name(entry);
    archive.Bytes(name.c_str(), name.size() + 1);
    uint64_t ticks = 0;
    if (!input->LastWriteTime(ticks)) ticks = 0;
    archive.U64(ticks);
    archive.U32(static_cast<uint32_t>(size));

    // Exactly the announced number of bytes is copied: bytes appended meanwhile are left out, and
    // a file that shrank meanwhile fails rather than leave a short entry.
    uint64_t remaining = size;
    while (remaining > 0) {
      size_t want = remaining < kCopyBlock ? static_cast<size_t>(remaining) : kCopyBlock;
      long got = input->Read(block.data(), want);
      if (got < 0) throw MakeWin32Exception(platform::LastError(), kLocation, kReadLine);
      if (got == 0) throw MakeWin32Exception(EIO, kLocation, kReadLine);
      archive.Bytes(block.data(), static_cast<size_t>(got));
      remaining -= static_cast<uint64_t>(got);
    }
  }
  archive.Close();
  return true;
}
