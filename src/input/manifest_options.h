// JVM options an executable JAR asks for in its manifest, as "java -jar" honours them: the main
// section's Add-Opens, Add-Exports, Enable-Native-Access and Launcher-Agent-Class. ParseManifest
// (manifest_reader.h) reads them with the rest of the main section.
#pragma once

#include <string>
#include <vector>

struct ManifestOptions {
  std::vector<std::string> addOpens;    // module/package words of Add-Opens
  std::vector<std::string> addExports;  // module/package words of Add-Exports
  bool enableNativeAccess = false;      // Enable-Native-Access: ALL-UNNAMED
  std::string agentClass;               // Launcher-Agent-Class

  bool Empty() const {
    return addOpens.empty() && addExports.empty() && !enableNativeAccess && agentClass.empty();
  }
  /// The options in the order the launcher passes them.
  std::vector<std::string> JvmOptions() const;
  /// The lowest Java version that honours each of JvmOptions() as "java -jar" does: 9 for
  /// Add-Opens, Add-Exports and Launcher-Agent-Class, 22 for Enable-Native-Access.
  std::vector<const char*> JvmOptionVersions() const;
};

/// The system property that names the Launcher-Agent-Class; the launcher starts that agent from
/// the first class-path item, the application JAR, before the main class.
inline constexpr const char* kLauncherAgentProperty = "ostrel.launcher.agent";
