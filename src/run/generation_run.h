// One generation run: from the chosen JAR to the finished launcher. The run knows no window: it
// reports its steps to a RunEvents, which ostrelc prints and the desktop front ends draw
// (ui/run_windows.h), and prints its progress lines to the console the events give it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/console.h"
#include "run/input_check.h"

class Project;

enum class RunOutcome {
  Unreadable,     // the JAR could not be read: reported to the error box handler, nothing built
  NotExecutable,  // no main class: stopped with "Unable to parse executable JAR file."
  Succeeded,      // launchers built
  Failed,         // generation failed
  Refused,        // an input cannot be used: a file the build reads or writes (CheckBuildFiles),
                  // or a value no launcher could use (InputRefused)
};

struct RunRequest {
  std::string jarPath;   // full path of the executable JAR
  std::string iconPath;  // icon file as the user gave it; may be empty
  bool build64 = false;  // also build the 64-bit launcher (named after the JAR with "-x64")
  /// Files the front end reads besides the project's, checked with them before anything is built.
  std::vector<NamedFile> otherInputs;
};

/// The launchers a run builds, as full paths; exe64 is empty when only the 32-bit one is built.
struct RunTargets {
  std::string exe32;
  std::string exe64;
};

/// What a run reports as it goes. A run that ends before building reports at most one Stopped (a
/// JAR that cannot be read is reported through the error box handler instead, see
/// report_failure.h); a run that builds reports BuildStarted, prints the build's lines on
/// Console(), and ends with BuildEnded.
class RunEvents {
 public:
  /// The sink the run prints its progress lines to.
  virtual ConsoleInterface* Console() = 0;
  /// The run ends before anything is built, with this text for the user.
  virtual void Stopped(const std::string& text) = 0;
  /// The inputs passed their checks and the current folder is the JAR's: the build begins.
  virtual void BuildStarted(const RunTargets& /*targets*/) {}
  /// Called once before a failure text is printed, so a front end may send it elsewhere.
  virtual void BeginFailureText() {}
  /// The build ended: Succeeded, or Failed or Refused with the failure's text and
  /// kGenerationFailedLine printed. A failure foreign to the run ends it as Failed, then goes on to
  /// the caller.
  virtual void BuildEnded(RunOutcome /*outcome*/) {}

 protected:
  ~RunEvents() = default;
};

/// Called once the manifest has been read and the targets and icon named, with whether the
/// manifest made the JAR executable; it may change any setting and returns whether the project
/// now names a main class. The desktop app gives none.
using ConfigureProject = std::function<bool(Project& project, bool executable)>;

/// Runs one generation on the project: reads the manifest (which resets the project), names the
/// targets, makes the JAR's folder the current folder, checks the files the build reads and
/// writes (CheckBuildFiles), and generates, reporting each step to events.
RunOutcome RunGeneration(Project& project, const RunRequest& request, RunEvents& events,
                         const ConfigureProject& configure = {});
/// The same on CurrentProject.
RunOutcome RunGeneration(const RunRequest& request, RunEvents& events,
                         const ConfigureProject& configure = {});

/// The folder part of a path, without trailing separator except for a root folder; empty when
/// the path has no folder part.
std::string FolderPart(const std::string& path);

/// The line the run adds after a failure text.
inline constexpr const char* kGenerationFailedLine = "Project generation failed.";
/// The text a run stops with for a JAR without a main class.
inline constexpr const char* kNotExecutableText = "Unable to parse executable JAR file.";
