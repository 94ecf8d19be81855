// The parsing half of the manifest reader: what a manifest's text gives, with no tool run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The most manifest text the reader collects from the extractor. A manifest is a few kilobytes,
/// or a few megabytes in a signed JAR of many entries; more is refused rather than held in memory.
constexpr size_t kManifestLimit = 16 * 1024 * 1024;

/// The main section's values as `java -jar` reads them: wrapped lines joined, the main section
/// ending at the first empty line, later headers replacing earlier ones.
struct ManifestValues {
  bool versionSeen = false;
  std::string appClass;
  /// Class-Path items, each preceded by ";|" (so they follow the JAR's own item).
  std::string classPathItems;
  /// The header whose value holds a zero byte ("Main-Class" or "Class-Path"), or null.
  const char* zeroByteIn = nullptr;
};

ManifestValues ParseManifest(std::string_view text);
