// The small routines that collect the JAR files to embed: a growable text for the file list, an
// in-place item splitter, the kind of a path and the recursive folder scan.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

/// Releases memory from malloc, calloc, realloc and strdup.
struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};
/// A single owner of heap memory from the C allocator.
using AutoMem = std::unique_ptr<char, FreeDeleter>;

/// A zero-terminated text that grows as texts are appended. Starts all zero (no buffer).
struct growable_t {
  char* text = nullptr;
  uint32_t length = 0;    // bytes in use, the terminating zero not counted
  uint32_t capacity = 0;  // bytes allocated
};

struct GrowableDeleter {
  void operator()(growable_t* list) const {
    std::free(list->text);
    delete list;
  }
};
/// A single owner of a growable text and its buffer.
using AutoGrowable = std::unique_ptr<growable_t, GrowableDeleter>;

/// Appends a text. A null or empty text adds nothing. The first text allocates a zero-filled
/// buffer of 1,024 bytes or four times its length, whichever is larger; a text that does not fit
/// grows the buffer by the same amount. Throws std::bad_alloc when memory runs out.
void growable_append(growable_t* list, const char* text);

/// The next item of a text cut in place at any of the delimiter characters. The first call passes
/// the text and a null cursor; later calls pass a null text and the same cursor. Delimiters before
/// an item are skipped, the one behind it becomes a zero byte. Returns null, and empties the
/// cursor, when only delimiters or nothing are left.
char* next_item(char* text, const char* delimiters, char** cursor);

enum path_kind { path_missing, path_file, path_folder };
/// A path holding a percent sign is a file without any test; otherwise what the system finds.
path_kind classify_path(const char* path);

/// The files a list of embedded JAR files and folders stands for, and what was left out.
struct EmbeddedFiles {
  /// In packing order: each listed file, and every file below a listed folder whose name ends in
  /// ".jar" or ".zip" (any case), in the order the system lists them, subfolders scanned where
  /// they are met. A path may hold any character, ";" included.
  std::vector<std::string> files;
  /// "path: why" for everything below a folder that is not packed: other files, and links that
  /// lead back to a folder being scanned (whose files are packed once, from the folder itself).
  std::vector<std::string> skipped;
  /// The first path that stops the build, "path: why" (a listed path that does not exist, a
  /// folder that cannot be listed); empty when there is none. Nothing is packed then.
  std::string refusal;
  /// The refused path, and whether it is refused for not existing.
  std::string refusedPath;
  bool missing = false;
};

/// Collects the files of an embedded list: items separated by "|", each a file or a folder.
EmbeddedFiles CollectEmbeddedJars(const std::string& list);

/// The name an entry of the archive carries for a file path: from the last folder separator on,
/// written as a backslash, or the whole path when it has none.
std::string archive_entry_name(const char* path);
