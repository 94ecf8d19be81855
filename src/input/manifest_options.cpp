/*
 * Turns the options read from a JAR's manifest into JVM arguments and lists the lowest Java
 * version for each. The two lists correspond by position, so both methods must add entries in the
 * same order and number.
 */
#include "input/manifest_options.h"

std::vector<std::string> ManifestOptions::JvmOptions() const {
  std::vector<std::string> options;
  for (const std::string& word : addOpens)
    options.push_back("--add-opens=" + word + "=ALL-UNNAMED");
  for (const std::string& word : addExports) {
    options.push_back("--add-exports=" + word + "=ALL-UNNAMED");
  }
  if (enableNativeAccess) options.push_back("--enable-native-access=ALL-UNNAMED");
  if (!agentClass.empty()) {
    options.push_back("--add-modules=java.instrument");
    options.push_back(std::string("-D") + kLauncherAgentProperty + "=" + agentClass);
  }
  return options;
}

std::vector<const char*> ManifestOptions::JvmOptionVersions() const {
  std::vector<const char*> versions(addOpens.size() + addExports.size(), "9");
  if (enableNativeAccess) versions.push_back("22");
  // Two entries, because an agent class adds both --add-modules and the -D property.
  if (!agentClass.empty()) versions.insert(versions.end(), 2, "9");
  return versions;
}
