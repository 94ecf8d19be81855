// The parsing half of the manifest reader: what a manifest's text gives, with no tool run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "input/manifest_options.h"

/// The most manifest text the reader collects from the extractor. A manifest is a few kilobytes,
/// or a few megabytes in a signed JAR of many entries; more is refused rather than held in memory.
constexpr size_t kManifestLimit = 16 * 1024 * 1024;

/// The main section's values as `java -jar` reads them: wrapped lines joined, the main section
/// ending at the first empty line, header names compared without case, later headers replacing
/// earlier ones (Add-Opens and Add-Exports add to them). The one reading of a manifest: the class
/// and class path, the JVM options and the splash image all come from here.
struct ManifestValues {
  bool versionSeen = false;
  std::string appClass;
  /// Class-Path items, each preceded by ";|" (so they follow the JAR's own item).
  std::string classPathItems;
  /// The JVM options Add-Opens, Add-Exports, Enable-Native-Access and Launcher-Agent-Class ask for.
  ManifestOptions options;
  /// The entry SplashScreen-Image names (blanks around it dropped), or "".
  std::string splashImage;
  /// The first header whose value the launcher could not be given as it is ("Main-Class",
  /// "Class-Path", or another header the build reads), or null; refusal says why.
  const char* refusedIn = nullptr;
  std::string refusal;
};

/// The main-section headers the build reads; each value must be UTF-8 text, as a manifest is.
inline constexpr const char* kManifestHeadersRead[] = {
    "Main-Class",           "Class-Path",           "Add-Opens",         "Add-Exports",
    "Enable-Native-Access", "Launcher-Agent-Class", "SplashScreen-Image"};

ManifestValues ParseManifest(std::string_view text);

/// The extractor's exit code for a warning after which it went on and finished, such as the one
/// for bytes before the archive (a launch-script prefix that runs `java -jar "$0"`).
constexpr int kExtractorWarning = 1;
/// The extractor's exit code when the archive holds no entry the pattern matches.
constexpr int kExtractorNoMatch = 11;

/// The archive path as the extractor reads it: its file name part is a wildcard pattern, so
/// "[", "*" and "?" there are written to match only themselves; the folder part is literal.
std::string ExtractorArchivePattern(const std::string& path);

/// Appends `c` to an extractor wildcard pattern so that it matches only itself: "[", "*" and "?"
/// become one-letter sets.
void AppendWildcardLiteral(std::string& pattern, char c);
