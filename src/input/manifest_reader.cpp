#include "input/manifest_reader.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

ManifestValues ParseManifest(std::string_view text) {
  ManifestValues values;
  for (const std::string& line : JoinContinuations(SplitConsoleLines(text))) {
    // The main section ends at the first empty line; `java -jar` reads nothing behind it.
    if (line.empty()) break;
    if (StartsWithNoCase(line, "Manifest-Version: ")) values.versionSeen = true;
    if (StartsWithNoCase(line, "Main-Class: ")) {
      values.appClass = line.substr(12);
      if (values.appClass.find('\0') != std::string::npos) values.zeroByteIn = "Main-Class";
    } else if (StartsWithNoCase(line, "Class-Path: ")) {
      std::string value = line.substr(12);
      if (value.find('\0') != std::string::npos) values.zeroByteIn = "Class-Path";
      values.classPathItems += Project::SplitClassPath(value);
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
  if (values.zeroByteIn != nullptr) {
    throw RuntimeException("The " + std::string(values.zeroByteIn) + " value in the manifest of " +
                           jarPath + " holds a zero byte.");
  }
  ManifestText = output;
  JarPath = platform::FullPath(jarPath);
  AppClass = values.appClass;
  Classpath = jarPath.substr(platform::FileNameStart(jarPath)) + ";|" + values.classPathItems;
  return values.versionSeen && !AppClass.empty();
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
