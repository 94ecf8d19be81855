// The linker's command line for a launcher, in one place: the generator links with it, and the
// tests and benchmarks that link launchers of their own take it from here (ostrelc link-arguments
// prints it for scripts).
#pragma once

#include <functional>
#include <string>
#include <vector>

/// The start-up object a link begins with: the launcher's console or windowed entry, or none for
/// a program that brings its own main.
enum class LinkEntry { Console, Windowed, None };

/// The optional pieces of the launcher runtime (launcher/win/pieces.h) a launcher links, each an
/// object of the toolchain folder. A launcher links a piece only when its settings reach that code;
/// without it, libruntime.a's stand-in does what the launcher does without the setting.
struct LauncherPieces {
  bool splash = false;          // splash.o: the launcher carries bitmap 1
  bool service = false;         // service.o: 1017 names a service
  bool singleInstance = false;  // instance.o: 1013 is a number other than 0
  bool embeddedJars = false;    // jars.o: the launcher carries raw-data resource 1

  bool operator==(const LauncherPieces&) const = default;
};

/// The pieces a launcher needs, decided by the launcher's own rules: `configText` gives the text
/// the configuration table holds for an id (empty, or the empty marker, for none); `splashBitmap`
/// and `embeddedJars` say whether the script holds bitmap 1 and raw-data resource 1.
LauncherPieces PiecesFor(const std::function<std::string(int id)>& configText, bool splashBitmap,
                         bool embeddedJars);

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
  // With runtime: the optional pieces, after the objects.
  LauncherPieces pieces = {};
};

/// The linker's arguments, one per element, without the linker's own name: static, stripped,
/// unused sections dropped, the windowed subsystem for a windowed entry; then the entry, the
/// objects, the pieces, the start-up code and the libraries of the toolchain folder. Files are
/// named by the paths given; the caller gives full paths, so that no argument made of a name starts
/// with "-" or "@".
std::vector<std::string> LinkArguments(const LinkRequest& request);
