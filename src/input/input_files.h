// The checks a file the build reads must pass before anything is built: it is a regular file of
// a sensible size, and it is what its setting says it is. Each check returns why the file cannot
// be used, as the end of a sentence naming the file ("is not a bitmap: ..."), or an empty text.
#pragma once

#include <cstdint>
#include <string>

/// The largest application manifest read.
constexpr uint64_t kManifestFileLimit = 1024 * 1024;
/// The largest splash bitmap read: 4096 x 4096 pixels of 32 bits, and room for its headers.
constexpr uint64_t kSplashFileLimit = 4096ull * 4096ull * 4 + 64 * 1024;
/// The largest file an embedded archive entry can hold (its size field is 32 bits, and all bits
/// set means "unknown").
constexpr uint64_t kEmbeddedFileLimit = 0xFFFFFFFEull;

/// The path names a regular file (links followed) that can be opened, of at most limit bytes.
std::string RegularFileProblem(const std::string& path, uint64_t limit);

/// An application manifest Windows can read: UTF-8 without a zero byte, an XML declaration or
/// the assembly element first, and elements that nest and close properly around one root named
/// assembly. A light check: the system checks the rest when the launcher starts.
std::string ManifestFileProblem(const std::string& path);
/// The same for the manifest's bytes.
std::string ManifestTextProblem(const std::string& text);

/// A bitmap file the launcher's splash screen can show: a BITMAPFILEHEADER, then an info header
/// whose sizes, depth, compression and rows fit the file, each side at most 4096 pixels.
std::string SplashBitmapFileProblem(const std::string& path);
/// The same for the file's bytes.
std::string SplashBitmapProblem(const std::string& bytes);

/// A JAR or zip archive: a regular file of at most kEmbeddedFileLimit bytes whose end record and
/// central directory are found where the end record says.
std::string JarFileProblem(const std::string& path);
