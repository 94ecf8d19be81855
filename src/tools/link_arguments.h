// The linker's command line for a launcher, in one place: the generator links with it, and the
// tests and benchmarks that link launchers of their own take it from here (ostrelc link-arguments
// prints it for scripts).
#pragma once

#include <string>
#include <vector>

/// The start-up object a link begins with: the launcher's console or windowed entry, or none for
/// a program that brings its own main.
enum class LinkEntry { Console, Windowed, None };

struct LinkRequest {
  std::string toolFolder;            // a toolchain folder (w32 or w64) of an installation
  std::string output;                // the image the linker writes
  std::vector<std::string> objects;  // the program's own objects, after the entry's
  LinkEntry entry = LinkEntry::Console;
  bool runtime = true;  // the launcher runtime (libruntime.a of the toolchain folder)
  // With runtime: the runtime that also unpacks a Java runtime the launcher carries
  // (libbundle.a) and zlib's inflate (libz.a), instead of libruntime.a. Only launchers that
  // carry one link them, so every other launcher stays as small as before.
  bool bundle = false;
};

/// The linker's arguments, one per element, without the linker's own name: static, stripped,
/// unused sections dropped, the windowed subsystem for a windowed entry; then the entry, the
/// objects, the start-up code and the libraries of the toolchain folder. Files are named by the
/// paths given; the caller gives full paths, so that no argument made of a name starts with "-"
/// or "@".
std::vector<std::string> LinkArguments(const LinkRequest& request);
