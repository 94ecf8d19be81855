// The runtime pack (see launcher/bundle/runtime_pack.h for its layout): a header, a table of the
// runtime's files and one zlib stream per file. The streams are written to a file of their own
// first, since the table before them holds their sizes; then header, table and streams are put
// together, the content hash taken on the way.
#include "input/runtime_bundle.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "folder_name.h"
#include "input/embedded_names.h"
#include "input/little_endian.h"
#include "jar_archive.h"
#include "java_version.h"
#include "pe_image.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "runtime_pack.h"

namespace {

// Reads and writes go through buffers of this size, 65536 bytes, so a runtime file of any size is
// handled without being held in memory whole.
constexpr size_t kBlock = 1 << 16;
// Folders nested deeper than this are taken for a loop of links.
constexpr int kDeepest = 64;

// Adds a separator only where the folder does not already end in one, and accepts "/" as such an
// end besides the platform's own. An empty folder gives the bare name.
std::string Join(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!path.empty() && path.back() != platform::kPathSeparator && path.back() != '/') {
    path += platform::kPathSeparator;
  }
  return path + name;
}

// The whole file, or nothing when it cannot be read or is larger than `limit`.
bool ReadSmallFile(const std::string& path, size_t limit, std::string& contents) {
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(path);
  uint64_t size = 0;
  // The size is checked before the buffer grows, so `limit` also bounds the memory taken.
  if (in == nullptr || !in->Size(size) || size > limit) return false;
  contents.resize(static_cast<size_t>(size));
  size_t done = 0;
  // One read may deliver less than was asked for, hence the loop. A file that ends before the size
  // taken above makes the read return 0, which counts as failure; `contents` is then only partly
  // filled and must not be used.
  while (done < contents.size()) {
    long got = in->Read(contents.data() + done, static_cast<unsigned long>(contents.size() - done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Takes the reason from the platform's last error, so it has to be called straight after the call
// that failed.
FileReadException ReadFailure(const std::string& path) {
  FileReadException e = MakeFileReadException(path);
  e.detail = platform::ErrorText(platform::LastError());
  return e;
}

// The error is passed in because callers have it from two sources: `errno` after the C stream
// functions, the platform's last error after opening a file or making a folder.
FileWriteException WriteFailure(const std::string& path, uint32_t error) {
  FileWriteException e = MakeFileWriteException(path);
  e.detail = platform::ErrorText(error);
  return e;
}

// Walks the folder recursively and appends its regular files with their names below the runtime,
// joined by "/" on every platform. Folders get no entry of their own, so an empty one leaves no
// trace in a pack or copy. The top folder has depth 0; the first refused is at depth 65. `key`
// only opens the messages.
void Collect(const std::string& folder, const std::string& prefix, int depth,
             const std::string& key, std::vector<RuntimeFile>& files) {
  if (depth > kDeepest) {
    throw InputRefused(key + ": " + folder + ": folders nested more than " +
                       std::to_string(kDeepest) + " deep (a loop of links?)");
  }
  // The listing is gathered first, so that refusals and the listing of subfolders happen after
  // EnumerateFolder has returned.
  std::vector<std::pair<std::string, bool>> entries;
  uint32_t error = platform::EnumerateFolder(folder, [&](const std::string& name, bool isFolder) {
    entries.emplace_back(name, isFolder);
  });
  if (error != 0) {
    throw InputRefused(key + ": " + folder + ": cannot be listed: " + platform::ErrorText(error));
  }
  for (const auto& [name, isFolder] : entries) {
    std::string path = Join(folder, name);
    std::string relative = prefix.empty() ? name : prefix + "/" + name;
    if (!is_valid_utf8(name.data(), name.size())) {
      throw InputRefused(key + ": " + path +
                         ": its name is not valid UTF-8, which the launcher would read as "
                         "another name");
    }
    // Each folder and file name is checked by itself on the way down, so every part of a relative
    // name has passed by the time the file is added.
    int fault = archive_name_fault(name.c_str());
    if (fault != ARCHIVE_NAME_SAFE) {
      throw InputRefused(key + ": " + path + ": the launcher cannot unpack a file named \"" + name +
                         "\": " + ArchiveNameFaultText(fault));
    }
    if (isFolder) {
      Collect(path, relative, depth + 1, key, files);
    } else if (!platform::IsRegularFile(path)) {
      throw InputRefused(key + ": " + path + ": is not a regular file");
    } else {
      // The size stays 0 here; PackRuntime fills it in from what Deflate really packed.
      files.push_back({path, relative, 0});
    }
  }
}

// Packs the file's bytes into `out` as one zlib stream; returns its size.
uint64_t Deflate(const RuntimeFile& file, int level, std::FILE* out, const std::string& outPath,
                 uint64_t& size) {
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(file.path);
  if (in == nullptr || !in->Size(size)) throw ReadFailure(file.path);
  z_stream stream{};
  if (deflateInit(&stream, level) != Z_OK) throw std::bad_alloc();
  // Set up only once deflateInit has succeeded; from here each throw below releases zlib's state
  // as well.
  std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, deflateEnd);
  std::vector<unsigned char> input(kBlock), output(kBlock);
  uint64_t read = 0, written = 0;
  int flush = Z_NO_FLUSH;
  do {
    // Exactly the size taken: bytes appended meanwhile are left out, a file that shrank fails.
    if (stream.avail_in == 0 && flush == Z_NO_FLUSH) {
      // For a file of 100000 bytes the first turn wants 65536 and the second 34464; then `read`
      // equals `size` and the flush mode becomes Z_FINISH. An empty file wants 0 bytes, skips the
      // read and finishes at once, so it still yields a valid zlib stream.
      size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, size - read));
      long got = want ? in->Read(reinterpret_cast<char*>(input.data()), want) : 0;
      if (got < 0) throw ReadFailure(file.path);
      if (want && got == 0) {
        FileReadException e = MakeFileReadException(file.path);
        e.detail = "The file became shorter while it was packed.";
        throw e;
      }
      read += static_cast<uint64_t>(got);
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(got);
      if (read == size) flush = Z_FINISH;
    }
    // The output buffer is offered afresh each turn. When it fills up before the input is used,
    // the next turn reads nothing and lets zlib go on with what is left.
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    int result = deflate(&stream, flush);
    if (result == Z_STREAM_ERROR) throw std::bad_alloc();
    size_t produced = output.size() - stream.avail_out;
    if (produced && std::fwrite(output.data(), 1, produced, out) != produced) {
      throw WriteFailure(outPath, static_cast<uint32_t>(errno));
    }
    written += produced;
    // The only way out of the loop other than a throw. zlib reports the end only after Z_FINISH,
    // once its last bytes have been handed over.
    if (result == Z_STREAM_END) break;
  } while (true);
  return written;
}

}  // namespace

// Returns the first problem found as text for a message, or an empty string when the folder
// passes. The order matters: the library's machine is checked before the release file is read, so
// a runtime for the wrong machine is reported as that, whatever its version.
std::string BundledRuntimeProblem(const std::string& folder, bool x64, const std::string& minimum) {
  if (platform::Classify(folder) != platform::PathKind::Folder) return "is not a folder";
  std::string dll;
  // The server library is preferred: where both exist, only its machine type is checked.
  for (const char* kind : {"server", "client"}) {
    std::string candidate = Join(Join(Join(folder, "bin"), kind), "jvm.dll");
    if (platform::IsRegularFile(candidate)) {
      dll = candidate;
      break;
    }
  }
  if (dll.empty()) {
    return "is no Windows Java runtime: it holds no bin/server/jvm.dll or bin/client/jvm.dll";
  }
  std::string head;
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(dll);
  if (in != nullptr) {
    head.resize(PE_HEAD_SIZE);
    long got = in->Read(head.data(), static_cast<unsigned long>(head.size()));
    // Cut to what was really read, so that a short file is not judged by the zero bytes that
    // resize put in.
    head.resize(got > 0 ? static_cast<size_t>(got) : 0);
  }
  int machine = pe_machine(reinterpret_cast<const unsigned char*>(head.data()), head.size());
  int wanted = x64 ? PE_MACHINE_AMD64 : PE_MACHINE_I386;
  if (machine != wanted) {
    const char* name = machine < 0 ? nullptr : pe_machine_name(machine);
    std::string found = machine < 0 ? "no Windows library"
                        : name      ? std::string("a library for ") + name
                                    : "a library for another machine";
    return dll + " is " + found + ", not for " +
           (x64 ? "x64 (the 64-bit launcher)" : "x86 (the 32-bit launcher)");
  }
  std::string release;
  char version[64] = "";
  // A release file above 4 MiB is treated like a missing one.
  if (!ReadSmallFile(Join(folder, "release"), 4 << 20, release)) {
    return "is no Java runtime the launcher can check: it holds no readable release file";
  }
  if (!java_version_from_release(release.data(), release.size(), version, sizeof version)) {
    return "is no Java runtime the launcher can check: its release file names no JAVA_VERSION";
  }
  // An empty minimum means no lower bound; a version equal to the minimum passes.
  if (!minimum.empty() && java_version_compare(version, minimum.c_str()) < 0) {
    return "holds Java " + std::string(version) + ", below the lowest version " + minimum +
           " (jvm.min_version)";
  }
  return std::string();
}

// Gives PackRuntime and CopyRuntime the same checked list, so both refuse the same folders. The
// order depends on the names alone, not on how the file system lists them.
std::vector<RuntimeFile> CollectRuntimeFiles(const std::string& folder, const std::string& key) {
  std::vector<RuntimeFile> files;
  Collect(folder, "", 0, key, files);
  for (const RuntimeFile& file : files) {
    if (file.name.size() > RUNTIME_PACK_PATH_LIMIT) {
      throw InputRefused(key + ": " + file.path + ": its name below the runtime is longer than " +
                         std::to_string(RUNTIME_PACK_PATH_LIMIT) + " bytes");
    }
  }
  // Windows would make two names that differ only in ASCII letter case one file.
  auto folded = [](const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
  };
  // Sorting by the folded name puts clashing names side by side, so comparing neighbours finds
  // every clash: "Bin/a.dll" and "bin/A.dll" both fold to "bin/a.dll". Bytes outside A to Z are
  // compared as they are.
  std::sort(files.begin(), files.end(), [&](const RuntimeFile& a, const RuntimeFile& b) {
    return folded(a.name) < folded(b.name);
  });
  for (size_t i = 1; i < files.size(); ++i) {
    if (folded(files[i - 1].name) == folded(files[i].name)) {
      throw InputRefused(key + ": " + files[i].path + ": has the same name as " +
                         files[i - 1].path +
                         " but for letter case, and Windows would make them one file");
    }
  }
  return files;
}

// Writes the pack to `packPath` and returns its file count and sizes. `workFolder` needs room for
// all compressed streams, since they exist there and in the pack at the same time until the copy
// is done.
RuntimePackSize PackRuntime(const std::string& folder, const std::string& key, bool fallback,
                            const std::string& packPath, const std::string& workFolder, int level) {
  std::vector<RuntimeFile> files = CollectRuntimeFiles(folder, key);
  RuntimePackSize result;
  result.files = files.size();

  // The streams first, into a file of the workspace.
  const std::string streamsPath = Join(workFolder, "runtime-streams.bin");
  std::FILE* streams = platform::OpenFile(streamsPath, "wb");
  if (streams == nullptr) throw WriteFailure(streamsPath, platform::LastError());
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closeStreams(streams, std::fclose);
  std::string table;
  for (RuntimeFile& file : files) {
    uint64_t size = 0;
    uint64_t packed = Deflate(file, level, streams, streamsPath, size);
    file.size = size;
    uint64_t ticks = 0;
    // A time that cannot be read is no error: it becomes the substitute time, like one outside the
    // range the archive code allows.
    std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(file.path);
    if (in == nullptr || !in->LastWriteTime(ticks)) ticks = 0;
    if (ticks < ARCHIVE_SUBSTITUTE_TIME || ticks > ARCHIVE_LATEST_TIME) {
      ticks = ARCHIVE_SUBSTITUTE_TIME;
    }
    // The length leaves out the zero byte after the name. An entry for "bin/java.exe" takes 2 + 12
    // + 1 + 24 = 39 bytes. Entries must stay in the order of the streams, because they hold sizes
    // but no offsets.
    AppendLittleEndian(table, file.name.size(), 2);
    table += file.name;
    table += '\0';
    AppendLittleEndian(table, size, 8);
    AppendLittleEndian(table, packed, 8);
    AppendLittleEndian(table, ticks, 8);
    result.unpacked += size;
    result.packed += packed;
  }
  // fwrite may only have filled a buffer; the flush brings out a full disk before the file is read
  // back.
  if (std::fflush(streams) != 0 || std::ferror(streams)) {
    throw WriteFailure(streamsPath, static_cast<uint32_t>(errno));
  }
  closeStreams.reset();

  // The content hash covers the table and the streams.
  unsigned long long hash = folder_hash(FOLDER_HASH_START, table.data(), table.size());
  std::unique_ptr<platform::InputFile> packedIn = platform::InputFile::Open(streamsPath);
  if (packedIn == nullptr) throw ReadFailure(streamsPath);
  std::vector<char> block(kBlock);
  long got;
  // Hashed in the order the pack stores them, table first. The header stays out, so the fallback
  // flag does not change the hash.
  while ((got = packedIn->Read(block.data(), kBlock)) > 0) {
    hash = folder_hash(hash, block.data(), static_cast<size_t>(got));
  }
  if (got < 0) throw ReadFailure(streamsPath);

  std::string header = RUNTIME_PACK_MAGIC;
  AppendLittleEndian(header, RUNTIME_PACK_VERSION, 4);
  AppendLittleEndian(header, fallback ? RUNTIME_PACK_FALLBACK : 0, 4);
  AppendLittleEndian(header, files.size(), 4);
  AppendLittleEndian(header, 0, 4);
  AppendLittleEndian(header, result.unpacked, 8);
  AppendLittleEndian(header, hash, 8);

  // Opened only now, since "wb" empties an existing file: a runtime that cannot be read or packed
  // leaves an earlier pack untouched.
  std::FILE* out = platform::OpenFile(packPath, "wb");
  if (out == nullptr) throw WriteFailure(packPath, platform::LastError());
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closeOut(out, std::fclose);
  bool written = std::fwrite(header.data(), 1, header.size(), out) == header.size() &&
                 std::fwrite(table.data(), 1, table.size(), out) == table.size();
  // Opened again to start from the first byte, as the hash has read the file to its end.
  packedIn = platform::InputFile::Open(streamsPath);
  if (packedIn == nullptr) throw ReadFailure(streamsPath);
  // If header or table could not be written, the loop is skipped and `got` still holds the 0 that
  // ended the hash loop, so the failure is reported as one of writing, not of reading.
  while (written && (got = packedIn->Read(block.data(), kBlock)) > 0) {
    written =
        std::fwrite(block.data(), 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
  }
  if (got < 0) throw ReadFailure(streamsPath);
  // Closed first, because Windows can refuse to delete a file that is still open.
  packedIn.reset();
  platform::DeleteFile(streamsPath);
  if (!written || std::fflush(out) != 0 || std::ferror(out)) {
    throw WriteFailure(packPath, static_cast<uint32_t>(errno));
  }
  // Closed by hand because the smart pointer would ignore a failed close; release() keeps it from
  // closing the file a second time.
  if (std::fclose(closeOut.release()) != 0)
    throw WriteFailure(packPath, static_cast<uint32_t>(errno));
  // Up to here `packed` counted the streams alone; now it is the size of the whole pack.
  result.packed += header.size() + table.size();
  return result;
}

// Copies the runtime into a new folder with a random name and returns its path, for
// PlaceRuntimeCopy to rename. Until then the caller owns the folder and has to remove it if the
// build fails.
std::string CopyRuntime(const std::string& folder, const std::string& key,
                        const std::string& outputDir) {
  std::vector<RuntimeFile> files = CollectRuntimeFiles(folder, key);
  uint8_t guid[16];
  platform::NewGuid(guid);
  char suffix[17];
  // Eight bytes of the GUID give 16 hexadecimal digits, and the closing zero fills the 17th place.
  std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x%02x%02x", guid[0], guid[1],
                guid[2], guid[3], guid[4], guid[5], guid[6], guid[7]);
  // `outputDir` is put in front as it is, so it must be empty or end in a separator.
  const std::string copy = outputDir + ".ostrel-runtime-" + suffix;
  if (!platform::MakeFolder(copy)) throw WriteFailure(copy, platform::LastError());
  try {
    std::vector<char> block(kBlock);
    for (const RuntimeFile& file : files) {
      std::string target = copy;
      // The folders on the way, made as they are first met.
      size_t start = 0;
      // For "lib/security/cacerts" this visits "lib", then "lib/security", and leaves `start` at
      // 13, where "cacerts" begins.
      for (size_t slash; (slash = file.name.find('/', start)) != std::string::npos;
           start = slash + 1) {
        target = Join(target, file.name.substr(start, slash - start));
        if (platform::Classify(target) != platform::PathKind::Folder &&
            !platform::MakeFolder(target)) {
          throw WriteFailure(target, platform::LastError());
        }
      }
      target = Join(target, file.name.substr(start));
      std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(file.path);
      if (in == nullptr) throw ReadFailure(file.path);
      // The "x" asks for a new file: opening fails if the target exists, rather than overwriting
      // it.
      std::FILE* out = platform::OpenFile(target, "wbx");
      if (out == nullptr) throw WriteFailure(target, platform::LastError());
      std::unique_ptr<std::FILE, int (*)(std::FILE*)> closeOut(out, std::fclose);
      long got;
      bool written = true;
      while (written && (got = in->Read(block.data(), kBlock)) > 0) {
        written =
            std::fwrite(block.data(), 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
      }
      if (got < 0) throw ReadFailure(file.path);
      if (!written || std::fflush(out) != 0)
        throw WriteFailure(target, static_cast<uint32_t>(errno));
      if (std::fclose(closeOut.release()) != 0) {
        throw WriteFailure(target, static_cast<uint32_t>(errno));
      }
    }
  } catch (...) {
    // The files opened in the block are closed by the time this runs, so the partial copy can be
    // removed before the error goes on.
    platform::RemoveFolderTree(copy);
    throw;
  }
  return copy;
}

// Takes over the copy: it either becomes the "runtime" folder or is removed. With the same
// `outputDir` as CopyRuntime, the rename stays within one folder and moves no file contents.
void PlaceRuntimeCopy(const std::string& copy, const std::string& outputDir) {
  const std::string target = outputDir + "runtime";
  if (!platform::RenameNew(copy, target)) {
    // Kept before the removal below, which could replace the last error with its own.
    uint32_t error = platform::LastError();
    platform::RemoveFolderTree(copy);
    FileWriteException e = MakeFileWriteException(target);
    e.detail =
        "A runtime folder is already there, and the build never writes over one: remove "
        "it first. " +
        platform::ErrorText(error);
    throw e;
  }
}
