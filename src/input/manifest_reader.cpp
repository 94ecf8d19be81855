#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// The extractor reads its archive name as a wildcard pattern, so a name holding "[", "*" or "?"
// would match other files (app[1].jar reads app1.jar). Each of them is written as a one-letter
// set, which matches exactly that character.
std::string ArchivePattern(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    if (c == '[' || c == '*' || c == '?') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

}  // namespace

bool Project::ReadJarManifest(const std::string& jarPath) {
  Reset();

  // The path goes between double quotes on the extractor's command line, unescaped; a name that
  // holds a double quote would end that quoting early and hand the rest of the name to the tool
  // as arguments. Such a name is refused before anything runs.
  if (jarPath.find('"') != std::string::npos) throw MakeFileReadException(jarPath);

  TraceFile trace;
  std::string tool = ToolPath("w32", "unzip.exe");
  std::string commandLine =
      "-o -p " + QuoteArgument(ArchivePattern(jarPath)) + " META-INF/MANIFEST.MF";
  std::string output;
  int32_t result = RunTool(tool.c_str(), commandLine, nullptr, output);
  trace.WriteRun(tool.c_str(), commandLine, output);
  if (result != 0) throw MakeFileReadException(jarPath);

  Classpath = jarPath.substr(platform::FileNameStart(jarPath)) + ";|";
  bool versionSeen = false;
  // The extractor's output ends at its first zero byte.
  std::string_view text(output);
  text = text.substr(0, text.find('\0'));
  ManifestText = text;
  for (const std::string& line : JoinContinuations(SplitConsoleLines(text))) {
    if (StartsWithNoCase(line, "Manifest-Version: ")) versionSeen = true;
    if (StartsWithNoCase(line, "Main-Class: ")) {
      AppClass = line.substr(12);
    } else if (StartsWithNoCase(line, "Class-Path: ")) {
      Classpath += SplitClassPath(line.substr(12));
    }
  }
  return versionSeen && !AppClass.empty();
}

std::string Project::SplitClassPath(const std::string& value) {
  std::string items;
  for (char c : value) {
    if (c == ' ') {
      items += ";|";
    } else {
      items += c;
    }
  }
  return items;
}
