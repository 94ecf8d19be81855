#include "input/manifest_options.h"

#include <strings.h>

#include <sstream>

#include "project/console.h"

namespace {

// The value of a "Name: value" header line when its name is the given one, ignoring case.
bool HeaderValue(const std::string& line, const char* name, std::string& value) {
  size_t n = std::char_traits<char>::length(name);
  if (line.size() < n + 2 || strncasecmp(line.c_str(), name, n) != 0) return false;
  if (line[n] != ':' || line[n + 1] != ' ') return false;
  value = line.substr(n + 2);
  return true;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The main section's lines, each continuation line (one leading space) joined to the line before.
std::vector<std::string> MainSectionLines(const std::string& manifest) {
  std::vector<std::string> lines;
  for (std::string& line : SplitConsoleLines(manifest)) {
    if (line.empty()) break;
    if (line[0] == ' ' && !lines.empty()) {
      lines.back().append(line, 1, std::string::npos);
    } else {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace

ManifestOptions ReadManifestOptions(const std::string& manifest) {
  std::vector<std::string> lines = MainSectionLines(manifest);
  ManifestOptions options;
  std::string value;
  for (const std::string& line : lines) {
    if (HeaderValue(line, "Add-Opens", value)) {
      for (std::string& word : Words(value)) options.addOpens.push_back(std::move(word));
    } else if (HeaderValue(line, "Add-Exports", value)) {
      for (std::string& word : Words(value)) options.addExports.push_back(std::move(word));
    } else if (HeaderValue(line, "Enable-Native-Access", value)) {
      // ALL-UNNAMED is the only value a JAR may give; java -jar refuses any other.
      options.enableNativeAccess = Trimmed(value) == "ALL-UNNAMED";
    } else if (HeaderValue(line, "Launcher-Agent-Class", value)) {
      options.agentClass = Trimmed(value);
    }
  }
  return options;
}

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
  if (!agentClass.empty()) versions.insert(versions.end(), 2, "9");
  return versions;
}

std::string ManifestSplashImage(const std::string& manifest) {
  std::string image, value;
  for (const std::string& line : MainSectionLines(manifest)) {
    if (HeaderValue(line, "SplashScreen-Image", value)) image = Trimmed(value);
  }
  return image;
}
