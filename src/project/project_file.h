// The project file: every user setting of a launcher in one TOML file, read before anything is
// built. Its keys are listed in docs/project-file.md; the loader refuses the whole file at its
// first fault, so a build never starts from a half-understood project.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/project.h"

/// A project file, or a command-line setting, that cannot be used. what() is the complete text,
/// "file:line: key: reason" for a project file.
class ProjectFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Everything a build needs besides the JAR's manifest: the settings, checked, with every path a
/// full path. Applied to the project after its manifest has been read.
struct BuildSettings {
  /// Every setting of Project a user may set; AppClass, Classpath and the targets are applied
  /// separately (below). ProjectFile names the project file when there is one.
  Project project;
  std::string jarPath;    // full path of the executable JAR
  std::string outputDir;  // full path of the folder the launchers are written to
  bool build32 = true;
  bool build64 = false;
  std::string exeName;    // file name of the 32-bit launcher; empty: the JAR's name with ".exe"
  std::string exe64Name;  // file name of the 64-bit launcher; empty: the JAR's name with "-x64.exe"
  std::optional<std::string> mainClass;               // replaces the manifest's Main-Class
  std::optional<std::vector<std::string>> classPath;  // replaces the manifest's class path
  std::vector<std::string> addClassPath;              // added after the class path
  bool versionKeysGiven = false;     // a version value was set: the version block is included
  bool includeVersionGiven = false;  // version.include was set explicitly
};

/// Settings for a build of the JAR with every default: launchers beside the JAR.
BuildSettings DefaultBuildSettings(const std::string& jarPath);

/// Reads and checks a project file. Throws ProjectFileError, "file:line: key: reason", at the
/// first unknown key, wrong type, value out of range or missing file.
BuildSettings LoadProjectFile(const std::string& path);

/// Refuses settings that name no launcher to build.
void CheckTargets(const BuildSettings& settings, const std::string& origin);

/// Applies the settings to a project whose manifest has just been read: the user's settings,
/// the main class and class path (the manifest's unless overridden), the targets, and the JVM
/// options the manifest asks for. Returns the notes the build output should show.
std::vector<std::string> ApplyBuildSettings(const BuildSettings& settings, Project& project);

/// The JAR's folder as the launchers' class path reaches it from their folder, output.dir:
/// "." for the same folder, a relative path with "/" ("target", "../jars") when the two share a
/// root, else the full path. Throws ProjectFileError ("app.jar: ...") when no class-path item
/// could carry it (a ";", a control character, text that is not UTF-8).
std::string JarFolderFromLauncher(const BuildSettings& settings);

/// The full path of a launcher the settings name (empty when that launcher is not built).
std::string TargetPath(const BuildSettings& settings, bool x64);

/// A version written "1.2.3.4" (one to four numbers of 0 to 65535; missing ones are 0). Throws
/// ProjectFileError with the reason alone.
std::array<int32_t, 4> ParseFileVersion(const std::string& text);

/// The Windows locale id of a language tag such as "de-DE" or "de"; 0 when no locale matches.
uint32_t LocaleOfTag(const std::string& tag);

/// The message number (1 to 21) of a message key, a number or a name such as "no_java"; 0 when
/// the key names no message.
int MessageNumber(const std::string& key);

/// The names of the 21 messages, message 1 first.
extern const std::array<const char*, MessageSet::kCount> kMessageNames;
