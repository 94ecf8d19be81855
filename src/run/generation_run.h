// One generation run: from the JAR chosen in the main window to the finished launcher. The run
// knows nothing of the window toolkit; it drives the main window and the progress console through
// the two small views below, so that the desktop app, the command line and the tests share it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "project/console.h"
#include "run/input_check.h"

class Project;

/// Outer geometry of a window in screen coordinates (frame included).
struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

/// Enabled state of the console's four buttons.
struct ConsoleButtons {
  bool dismiss = false;
  bool copy = false;
  bool run32 = false;
  bool run64 = false;
  bool operator==(const ConsoleButtons&) const = default;
};

/// What the run needs of the main window.
class MainWindowView {
 public:
  /// Enables or disables the whole window (a disabled window takes no input).
  virtual void SetEnabled(bool enabled) = 0;
  /// The busy (hourglass) cursor, or the normal one.
  virtual void SetBusyCursor(bool busy) = 0;
  virtual WindowRect Geometry() const = 0;
  /// A modal box captioned "Error" with the error icon and an OK button.
  virtual void ShowMessageBox(const std::string& text) = 0;

 protected:
  ~MainWindowView() = default;
};

/// What the run needs of the progress console.
class ConsoleWindowView {
 public:
  /// The sink the generator prints its progress lines to.
  virtual ConsoleInterface* Console() = 0;
  /// The window that Dismiss enables and focuses again.
  virtual void SetCallerForm(MainWindowView* caller) = 0;
  /// Expands both names to full paths against the current folder; an empty name stays empty.
  virtual void SetExePaths(const std::string& exe32, const std::string& exe64) = 0;
  virtual WindowRect Geometry() const = 0;
  virtual void MoveTo(int left, int top) = 0;
  virtual void ClearLines() = 0;
  virtual void SetButtons(const ConsoleButtons& buttons) = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  /// Shows the window without making it modal and draws it at once.
  virtual void ShowAndRepaint() = 0;
  /// Appends one line as it is: no formatting, no splitting.
  virtual void AddLine(const std::string& line) = 0;
  virtual void FocusDismiss() = 0;
  /// Called once before a failure text is printed, so a front end may send it elsewhere.
  virtual void BeginFailureText() {}

 protected:
  ~ConsoleWindowView() = default;
};

enum class RunOutcome {
  Unreadable,     // the JAR could not be read: error box, console not shown
  NotExecutable,  // no main class: "Unable to parse executable JAR file.", console not shown
  Succeeded,      // launchers built; main window disabled until Dismiss
  Failed,         // generation failed; main window disabled until Dismiss
  Refused,        // an input cannot be used: a file the build reads or writes (CheckBuildFiles),
                  // or a value no launcher could use (InputRefused)
};

struct RunRequest {
  std::string jarPath;   // full path of the executable JAR
  std::string iconPath;  // icon file as the main window shows it; may be empty
  bool build64 = false;  // also build the 64-bit launcher (named after the JAR with "-x64")
  /// Files the front end reads besides the project's, checked with them before anything is built.
  std::vector<NamedFile> otherInputs;
};

/// Called once the manifest has been read and the targets and icon named, with whether the
/// manifest made the JAR executable; it may change any setting and returns whether the project
/// now names a main class. The desktop app gives none.
using ConfigureProject = std::function<bool(Project& project, bool executable)>;

/// Runs one generation on the project: reads the manifest (which resets the project), names the
/// targets, makes the JAR's folder the current folder, checks the files the build reads and
/// writes (CheckBuildFiles), fills the console and generates.
RunOutcome RunGeneration(Project& project, const RunRequest& request, MainWindowView& mainWindow,
                         ConsoleWindowView& console, const ConfigureProject& configure = {});
/// The same on CurrentProject.
RunOutcome RunGeneration(const RunRequest& request, MainWindowView& mainWindow,
                         ConsoleWindowView& console, const ConfigureProject& configure = {});

/// The folder part of a path, without trailing separator except for a root folder; empty when
/// the path has no folder part.
std::string FolderPart(const std::string& path);

/// Where the console goes: centred over the main window on their outer sizes.
void CentreOver(const WindowRect& mainWindow, const WindowRect& console, int& left, int& top);

/// The line the run adds after a failure text.
inline constexpr const char* kGenerationFailedLine = "Project generation failed.";
/// The box a JAR without a main class gets.
inline constexpr const char* kNotExecutableText = "Unable to parse executable JAR file.";
