#include "run/generation_run.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "project/target_name.h"
#include "run/report_failure.h"

namespace {

// Prints the failure's text and the closing line, and ends the build as failed.
void EndFailedBuild(const CppException& failure, RunOutcome outcome, RunEvents& events) {
  events.BeginFailureText();
  ReportFailure(failure, events.Console());
  events.Console()->Print("%s", kGenerationFailedLine);
  events.BuildEnded(outcome);
}

}  // namespace

std::string FolderPart(const std::string& path) {
  size_t keep = platform::FileNameStart(path);
  if (keep == 0) return std::string();
  // Keep the separator of a root folder ("/", "D:\") and a drive's own colon ("D:").
  bool root = keep == 1 || path[keep - 1] == ':' || path[keep - 2] == ':';
  if (!root) --keep;
  return path.substr(0, keep);
}

RunOutcome RunGeneration(Project& project, const RunRequest& request, RunEvents& events,
                         const ConfigureProject& configure) {
  // Reading the manifest resets the project, so nothing of an earlier run survives.
  bool executable = false;
  try {
    executable = project.ReadJarManifest(request.jarPath);
  } catch (const InputRefused& failure) {
    ReportFailure(failure, nullptr);
    return RunOutcome::Refused;
  } catch (const CppException& failure) {
    ReportFailure(failure, nullptr);
    return RunOutcome::Unreadable;
  }

  if (!executable && !configure) {
    events.Stopped(kNotExecutableText);
    return RunOutcome::NotExecutable;
  }

  project.TargetExe = TargetExeName(request.jarPath);
  if (request.build64) project.TargetExe64 = TargetExeName(request.jarPath, "-x64");
  project.AppIcon = request.iconPath;
  if (configure && !configure(project, executable)) {
    events.Stopped(kNotExecutableText);
    return RunOutcome::NotExecutable;
  }

  // Relative names (the targets, the programs a front end starts) resolve against the JAR's
  // folder from here on. A folder that cannot be entered is ignored: the previous one stays.
  platform::SetCurrentFolder(FolderPart(request.jarPath));

  // Nothing is built from a file that is not what it claims to be, nor over an input.
  InputCheck check = CheckBuildFiles(project, request.otherInputs);
  if (!check.refusal.empty()) {
    events.Stopped(check.refusal);
    return RunOutcome::Refused;
  }

  try {
    RunTargets targets;
    if (!project.TargetExe.empty()) targets.exe32 = platform::FullPath(project.TargetExe);
    if (!project.TargetExe64.empty()) targets.exe64 = platform::FullPath(project.TargetExe64);
    events.BuildStarted(targets);
    for (const std::string& note : check.notes) events.Console()->Print("%s", note.c_str());

    project.Generate(events.Console());

    events.BuildEnded(RunOutcome::Succeeded);
    return RunOutcome::Succeeded;
  } catch (const InputRefused& failure) {
    EndFailedBuild(failure, RunOutcome::Refused, events);
    return RunOutcome::Refused;
  } catch (const CppException& failure) {
    EndFailedBuild(failure, RunOutcome::Failed, events);
    return RunOutcome::Failed;
  } catch (...) {
    // Not a failure of the run's own family: end the build (a front end leaves its windows
    // usable), then let the caller's default error handling report it.
    events.Console()->Print("%s", kGenerationFailedLine);
    events.BuildEnded(RunOutcome::Failed);
    throw;
  }
}

RunOutcome RunGeneration(const RunRequest& request, RunEvents& events,
                         const ConfigureProject& configure) {
  return RunGeneration(CurrentProject, request, events, configure);
}
