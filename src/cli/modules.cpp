// ostrelc modules: the modules an application needs, for a runtime made with jlink. The host
// JDK's jdeps reads the JAR and its manifest's class path and prints them as the comma list that
// "jlink --add-modules" takes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/printable.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"
#include "project/project.h"
#include "run/generation_run.h"
#include "run/report_failure.h"

namespace {

// The host JDK's jdeps: JAVA_HOME's, else the one the system finds on PATH.
std::string FindJdeps() {
  const char* home = std::getenv("JAVA_HOME");
  if (home != nullptr && *home != '\0') {
    std::string path =
        std::string(home) + platform::kPathSeparator + "bin" + platform::kPathSeparator + "jdeps";
    for (const std::string& candidate : {path, path + ".exe"}) {
      if (platform::IsRegularFile(candidate)) return candidate;
    }
  }
  return platform::FindProgram("jdeps");
}

// Runs the program to its end; its exit code, its output (standard output and error together)
// in `output`, or -1 when it cannot be started.
long RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
              std::string& output) {
  std::unique_ptr<platform::ChildProcess> child =
      platform::ChildProcess::Start(program, arguments, std::string());
  if (child == nullptr) return -1;
  char buffer[4096];
  for (;;) {
    platform::ChildProcess::Wait state = child->WaitFor(1000);
    long got;
    while ((got = child->Read(buffer, sizeof buffer)) > 0) output.append(buffer, got);
    if (state == platform::ChildProcess::Wait::Exited) {
      while ((got = child->Read(buffer, sizeof buffer)) > 0) output.append(buffer, got);
      return static_cast<long>(child->ExitCode());
    }
    if (state == platform::ChildProcess::Wait::Failed) return -1;
  }
}

// The first number of a version text ("17.0.2" gives "17"); empty when there is none.
std::string FeatureVersion(const std::string& text) {
  size_t start = text.find_first_of("0123456789");
  if (start == std::string::npos) return std::string();
  size_t end = text.find_first_not_of("0123456789", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

int RunModules(const std::string& jarArgument) {
  std::string jarPath = platform::FullPath(jarArgument);
  platform::SetCurrentFolder(FolderPart(jarPath));
  try {
    CurrentProject.ReadJarManifest(jarPath);
  } catch (const InputRefused& failure) {
    ReportFailure(failure, nullptr);
    return kExitRefused;
  } catch (const CppException& failure) {
    ReportFailure(failure, nullptr);
    return kExitFailed;
  }
  const std::string jdeps = FindJdeps();
  if (jdeps.empty()) {
    std::fputs(
        "ostrelc: modules: no jdeps found: install a JDK (9 or later) and put its bin "
        "folder on PATH, or set JAVA_HOME.\n",
        stderr);
    return kExitFailed;
  }
  // A multi-release JAR is read as the host JDK's own version reads it.
  std::string output;
  long code = RunToEnd(jdeps, {jdeps, "--version"}, output);
  std::string version = code == 0 ? FeatureVersion(output) : std::string();

  // The JAR and the files of its manifest's class path (relative to the JAR's folder) are all
  // read: a module that only a library needs is needed all the same. Items that are not there,
  // or are folders, are left out, as a launcher's class path would find nothing in them. jdeps
  // prints the modules of its last archive only, so each gets a run of its own, with the others
  // as its class path.
  std::vector<std::string> files = {jarPath};
  std::vector<std::string> items = Project::SplitList(CurrentProject.Classpath);
  for (size_t i = 1; i < items.size(); ++i) {
    std::string item = items[i];
    if (!item.empty() && item.back() == ';') item.pop_back();
    if (item.empty()) continue;
    std::string path = platform::FullPath(item);
    if (platform::IsRegularFile(path) &&
        std::find(files.begin(), files.end(), path) == files.end()) {
      files.push_back(path);
    }
  }
  std::set<std::string> modules;
  for (const std::string& file : files) {
    // jdeps runs for a few seconds at most: the quick compiler alone and the serial collector
    // take half the time of the server defaults.
    std::vector<std::string> arguments = {jdeps, "-J-XX:TieredStopAtLevel=1", "-J-XX:+UseSerialGC",
                                          "--print-module-deps", "--ignore-missing-deps"};
    if (!version.empty()) arguments.insert(arguments.end(), {"--multi-release", version});
    std::string classPath;
    for (const std::string& other : files) {
      if (other == file) continue;
      if (!classPath.empty()) classPath += platform::kPathListSeparator;
      classPath += other;
    }
    if (!classPath.empty()) arguments.insert(arguments.end(), {"--class-path", classPath});
    arguments.push_back(file);
    output.clear();
    code = RunToEnd(jdeps, arguments, output);
    if (code != 0) {
      std::fprintf(stderr, "ostrelc: modules: %s on %s %s:\n%s", Printable(jdeps).c_str(),
                   Printable(file).c_str(),
                   code < 0 ? "cannot be started"
                            : ("failed with exit code " + std::to_string(code)).c_str(),
                   Printable(output).c_str());
      return kExitFailed;
    }
    // jdeps may warn before the list; the list is its last line.
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    size_t lineStart = output.find_last_of('\n');
    std::string list = output.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
    if (list.empty() || list.find_first_of(" \t") != std::string::npos) {
      std::fprintf(stderr, "ostrelc: modules: jdeps printed no module list for %s:\n%s\n",
                   Printable(file).c_str(), Printable(output).c_str());
      return kExitFailed;
    }
    for (size_t at = 0; at <= list.size();) {
      size_t comma = list.find(',', at);
      if (comma == std::string::npos) comma = list.size();
      if (comma > at) modules.insert(list.substr(at, comma - at));
      at = comma + 1;
    }
  }
  std::string joined;
  for (const std::string& module : modules) joined += (joined.empty() ? "" : ",") + module;
  std::printf("%s\n", joined.c_str());
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}
