#include "input/manifest_reader.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "folder_name.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"
#include "tools/run_tool.h"
#include "tools/trace_file.h"

namespace {

// Manifests wrap long values onto continuation lines that begin with one space. Each such line is
// joined to the header line before it, without that space, so a wrapped value is read whole.
std::vector<std::string> JoinContinuations(std::vector<std::string> lines) {
  std::vector<std::string> joined;
  for (std::string& line : lines) {
    if (!line.empty() && line[0] == ' ' && !joined.empty() && !joined.back().empty()) {
      joined.back().append(line, 1, std::string::npos);
    } else {
      joined.push_back(std::move(line));
    }
  }
  return joined;
}

// True when the line begins with the prefix, letters compared without case.
bool StartsWithNoCase(const std::string& line, const char* prefix) {
  size_t n = std::strlen(prefix);
  return line.size() >= n && strncasecmp(line.c_str(), prefix, n) == 0;
}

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

}  // namespace

// The extractor reads the file name of its archive path as a wildcard pattern, so a name holding
// "[", "*" or "?" would match other files (app[1].jar reads app1.jar). Each of them is written as
// a one-letter set, which matches exactly that character. The folder part is taken literally, and
// stays as it is.
std::string ExtractorArchivePattern(const std::string& path) {
  size_t nameStart = platform::FileNameStart(path);
  std::string pattern = path.substr(0, nameStart);
  for (char c : std::string_view(path).substr(nameStart)) AppendWildcardLiteral(pattern, c);
  return pattern;
}

void AppendWildcardLiteral(std::string& pattern, char c) {
  if (c == '[' || c == '*' || c == '?') {
    pattern += '[';
    pattern += c;
    pattern += ']';
  } else {
    pattern += c;
  }
}

namespace {

// Why the value of a header the build reads cannot be taken as it is, or "".
std::string ValueFault(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) return "holds a zero byte";
  for (size_t i = 0; i < value.size();) {
    auto lead = static_cast<unsigned char>(value[i]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, value.size() - i);
    if (!is_valid_utf8(value.data() + i, length)) {
      char where[64];
      std::snprintf(where, sizeof where, "byte 0x%02X at offset %zu", lead, i);
      return "is not UTF-8 text, as a manifest must be (" + std::string(where) + " of the value)";
    }
    i += length;
  }
  return std::string();
}

}  // namespace

ManifestValues ParseManifest(std::string_view text) {
  ManifestValues values;
  auto refuse = [&values](const char* header, const std::string& reason) {
    if (values.refusedIn != nullptr || reason.empty()) return;
    values.refusedIn = header;
    values.refusal = reason;
  };
  for (const std::string& line : JoinContinuations(SplitConsoleLines(text))) {
    // The main section ends at the first empty line; `java -jar` reads nothing behind it.
    if (line.empty()) break;
    for (const char* header : kManifestHeadersRead) {
      size_t length = std::strlen(header);
      if (line.size() > length && line[length] == ':' && StartsWithNoCase(line, header)) {
        size_t value =
            line.size() > length + 1 && line[length + 1] == ' ' ? length + 2 : length + 1;
        refuse(header, ValueFault(std::string_view(line).substr(value)));
      }
    }
    if (StartsWithNoCase(line, "Manifest-Version: ")) values.versionSeen = true;
    if (StartsWithNoCase(line, "Main-Class: ")) {
      values.appClass = line.substr(12);
    } else if (StartsWithNoCase(line, "Class-Path: ")) {
      std::string value = line.substr(12);
      size_t semicolon = value.find(';');
      if (semicolon != std::string::npos) {
        size_t start = value.rfind(' ', semicolon);
        start = start == std::string::npos ? 0 : start + 1;
        refuse("Class-Path", "holds the item \"" +
                                 value.substr(start, value.find(' ', semicolon) - start) +
                                 "\", but \";\" separates the launcher's class-path items");
      }
      values.classPathItems += Project::SplitClassPath(value);
    }
    std::string value;
    ManifestOptions& options = values.options;
    if (HeaderValue(line, "Add-Opens", value)) {
      for (std::string& word : Words(value)) options.addOpens.push_back(std::move(word));
    } else if (HeaderValue(line, "Add-Exports", value)) {
      for (std::string& word : Words(value)) options.addExports.push_back(std::move(word));
    } else if (HeaderValue(line, "Enable-Native-Access", value)) {
      // ALL-UNNAMED is the only value a JAR may give; java -jar refuses any other.
      options.enableNativeAccess = Trimmed(value) == "ALL-UNNAMED";
    } else if (HeaderValue(line, "Launcher-Agent-Class", value)) {
      options.agentClass = Trimmed(value);
    } else if (HeaderValue(line, "SplashScreen-Image", value)) {
      values.splashImage = Trimmed(value);
    }
  }
  return values;
}

bool Project::ReadJarManifest(const std::string& jarPath) {
  Reset();

  // A named pipe or a device would keep the extractor waiting forever: only a regular file (or a
  // link to one) is read.
  if (!platform::IsRegularFile(jarPath)) throw MakeFileReadException(jarPath);

  TraceFile trace;
  std::string tool = ToolPath("w32", "unzip.exe");
  RequireTool(tool);
  std::string commandLine =
      "-o -p " + QuoteArgument(ExtractorArchivePattern(jarPath)) + " META-INF/MANIFEST.MF";
  std::string output;
  int32_t result = RunTool(tool.c_str(), commandLine, nullptr, output, kManifestLimit);
  trace.WriteRun(tool.c_str(), commandLine, output);
  if (result == kToolOutputTooLarge) {
    throw RuntimeException("The manifest of " + jarPath + " is larger than " +
                           std::to_string(kManifestLimit) + " bytes; it is not read.");
  }
  if (result != 0 && result != kExtractorWarning) throw MakeFileReadException(jarPath);

  ManifestValues values = ParseManifest(output);
  // After a warning the manifest counts only when it was printed.
  if (result == kExtractorWarning && !values.versionSeen) throw MakeFileReadException(jarPath);
  if (values.refusedIn != nullptr) {
    throw InputRefused("The " + std::string(values.refusedIn) + " value in the manifest of " +
                       jarPath + " " + values.refusal + ".");
  }
  std::string jarName = jarPath.substr(platform::FileNameStart(jarPath));
  if (jarName.find(';') != std::string::npos) {
    throw InputRefused("The name of " + jarPath +
                       " holds \";\", which separates the launcher's class-path items: rename the "
                       "JAR.");
  }
  Manifest = values;
  JarPath = platform::FullPath(jarPath);
  AppClass = values.appClass;
  Classpath = QuoteListItem(jarName) + ";|" + values.classPathItems;
  return values.versionSeen && !AppClass.empty();
}

std::string Project::SplitClassPath(const std::string& value) {
  std::string items;
  size_t start = 0;
  for (;;) {
    size_t space = value.find(' ', start);
    items += QuoteListItem(value.substr(start, space - start));
    if (space == std::string::npos) break;
    items += ";|";
    start = space + 1;
  }
  return items;
}
