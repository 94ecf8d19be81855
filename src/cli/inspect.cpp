// ostrelc inspect: reads a JAR's manifest as a generation run does and shows what the launcher
// would get from it.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/printable.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "run/generation_run.h"
#include "run/report_failure.h"

namespace {

// Exit codes of the command, as those of build and init: a JAR that cannot be used, unreadable or
// not executable, is 1; 2 is left to bad usage.
constexpr int kExecutable = kExitOk;
constexpr int kNotExecutable = kExitFailed;
constexpr int kUnreadable = kExitFailed;
// kExitRefused: the manifest holds what no launcher could use.

}  // namespace

int RunInspect(const std::string& jarArgument) {
  // The run reads a full path and makes the JAR's folder the current folder; a relative name
  // is therefore taken against the folder the command started in, before that change.
  std::string jarPath = platform::FullPath(jarArgument);
  platform::SetCurrentFolder(FolderPart(jarPath));

  bool executable;
  try {
    executable = CurrentProject.ReadJarManifest(jarPath);
  } catch (const InputRefused& failure) {
    ReportFailure(failure, nullptr);
    return kExitRefused;
  } catch (const CppException& failure) {
    ReportFailure(failure, nullptr);
    return kUnreadable;
  }
  std::printf("JAR: %s\n", Printable(jarPath).c_str());
  std::printf("Main class: %s\n", Printable(CurrentProject.AppClass).c_str());
  // The class path as the launcher gets it: the list rules have already dropped its controls.
  std::printf("Class path: %s\n",
              Printable(Project::FlattenList(CurrentProject.Classpath)).c_str());
  std::printf("Executable JAR: %s\n", executable ? "yes" : "no");
  std::fflush(stdout);
  if (!executable) {
    ShowErrorBox("Unable to parse executable JAR file.");
    return kNotExecutable;
  }
  return kExecutable;
}
