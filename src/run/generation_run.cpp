#include "run/generation_run.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "project/target_name.h"
#include "run/report_failure.h"

namespace {

// Puts the windows in the state of a failed run: the failure's lines are already printed.
void ShowFailedState(MainWindowView& mainWindow, ConsoleWindowView& console) {
  console.AddLine(kGenerationFailedLine);
  console.SetButtons(ConsoleButtons{.dismiss = true});
  console.SetBusyCursor(false);
  mainWindow.SetBusyCursor(false);
}

// Prints the failure's text in the console and leaves the windows as a failed run does.
void ReportFailedRun(const CppException& failure, MainWindowView& mainWindow,
                     ConsoleWindowView& console) {
  console.BeginFailureText();
  ReportFailure(failure, console.Console());
  ShowFailedState(mainWindow, console);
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

void CentreOver(const WindowRect& mainWindow, const WindowRect& console, int& left, int& top) {
  left = mainWindow.left + (mainWindow.width - console.width) / 2;
  top = mainWindow.top + (mainWindow.height - console.height) / 2;
}

RunOutcome RunGeneration(Project& project, const RunRequest& request, MainWindowView& mainWindow,
                         ConsoleWindowView& console, const ConfigureProject& configure) {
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
    mainWindow.ShowMessageBox(kNotExecutableText);
    return RunOutcome::NotExecutable;
  }

  project.TargetExe = TargetExeName(request.jarPath);
  if (request.build64) project.TargetExe64 = TargetExeName(request.jarPath, "-x64");
  project.AppIcon = request.iconPath;
  if (configure && !configure(project, executable)) {
    mainWindow.ShowMessageBox(kNotExecutableText);
    return RunOutcome::NotExecutable;
  }

  // Relative names (the targets, the Run buttons' programs) resolve against the JAR's folder
  // from here on. A folder that cannot be entered is ignored: the previous one stays.
  platform::SetCurrentFolder(FolderPart(request.jarPath));

  // Nothing is built from a file that is not what it claims to be, nor over an input.
  InputCheck check = CheckBuildFiles(project, request.otherInputs);
  if (!check.refusal.empty()) {
    mainWindow.ShowMessageBox(check.refusal);
    return RunOutcome::Refused;
  }

  try {
    mainWindow.SetEnabled(false);
    mainWindow.SetBusyCursor(true);

    console.SetCallerForm(&mainWindow);
    console.SetExePaths(project.TargetExe, project.TargetExe64);
    int left = 0;
    int top = 0;
    CentreOver(mainWindow.Geometry(), console.Geometry(), left, top);
    console.MoveTo(left, top);
    console.ClearLines();
    console.SetButtons(ConsoleButtons{});
    console.SetBusyCursor(true);
    console.ShowAndRepaint();
    for (const std::string& note : check.notes) console.Console()->Print("%s", note.c_str());

    project.Generate(console.Console());

    console.SetButtons(ConsoleButtons{
        .dismiss = true, .copy = true, .run32 = true, .run64 = !project.TargetExe64.empty()});
    console.FocusDismiss();
    console.SetBusyCursor(false);
    mainWindow.SetBusyCursor(false);
    return RunOutcome::Succeeded;
  } catch (const InputRefused& failure) {
    ReportFailedRun(failure, mainWindow, console);
    return RunOutcome::Refused;
  } catch (const CppException& failure) {
    ReportFailedRun(failure, mainWindow, console);
    return RunOutcome::Failed;
  } catch (...) {
    // Not a failure of the run's own family: leave the windows usable (Dismiss brings the main
    // window back), then let the front end's default error handling report it.
    ShowFailedState(mainWindow, console);
    throw;
  }
}

RunOutcome RunGeneration(const RunRequest& request, MainWindowView& mainWindow,
                         ConsoleWindowView& console, const ConfigureProject& configure) {
  return RunGeneration(CurrentProject, request, mainWindow, console, configure);
}
