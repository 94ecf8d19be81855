// A Java runtime carried by a launcher: the checks that a folder is a Windows runtime the
// launcher can load, the pack that the launcher unpacks on its first start (resource 2, read by
// launcher/bundle/runtime_pack.c), and the copy into a "runtime" folder beside the launcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// One file of a runtime: its full path and its name below the runtime's folder ("bin/java.exe").
struct RuntimeFile {
  std::string path;
  std::string name;
  uint64_t size = 0;
};

/// What keeps `folder` from being the runtime of a launcher (64-bit when x64), as the end of a
/// message ("holds no bin/server/jvm.dll or bin/client/jvm.dll"); "" when it can be one: it holds
/// a jvm.dll for the launcher's machine and a `release` file whose JAVA_VERSION is at least
/// `minimum` (any version when empty).
std::string BundledRuntimeProblem(const std::string& folder, bool x64, const std::string& minimum);

/// Every file below `folder`, ordered by name, each checked as the launcher checks the names it
/// unpacks. Throws InputRefused ("key: ...") for a name the launcher cannot write or a folder that
/// cannot be listed.
std::vector<RuntimeFile> CollectRuntimeFiles(const std::string& folder, const std::string& key);

/// How a pack turned out.
struct RuntimePackSize {
  uint64_t files = 0;
  uint64_t unpacked = 0;
  uint64_t packed = 0;  // the whole pack: header, table and streams
};

/// The deflate level of the packs: on a 48 MB runtime 9 packs 0.2 % smaller than 6 and takes
/// twice as long (3.1 s against 1.7 s), 1 packs 13 % larger.
constexpr int kRuntimePackLevel = 6;

/// Writes the pack of the runtime in `folder` to `packPath` (a new file; `workFolder` holds a
/// temporary file meanwhile), with the fallback flag as given. Throws the failure family of
/// project/failure.h.
RuntimePackSize PackRuntime(const std::string& folder, const std::string& key, bool fallback,
                            const std::string& packPath, const std::string& workFolder,
                            int level = kRuntimePackLevel);

/// Copies the runtime in `folder` to a new folder of a unique name in `outputDir` (with a
/// trailing separator) and returns its path; the caller renames it into place with
/// PlaceRuntimeCopy or removes it. Throws the failure family of project/failure.h.
std::string CopyRuntime(const std::string& folder, const std::string& key,
                        const std::string& outputDir);

/// Renames the copy to "runtime" in its folder; never over anything already there. Throws.
void PlaceRuntimeCopy(const std::string& copy, const std::string& outputDir);
