// ostrelc build: the main window's generation run without windows. Progress lines go to standard
// output; failures, and the box texts of the desktop app, go to standard error.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"
#include "run/generation_run.h"
#include "run/report_failure.h"

namespace {

void PrintToStderr(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

class HeadlessMainWindow : public MainWindowView {
 public:
  void SetEnabled(bool) override {}
  void SetBusyCursor(bool) override {}
  WindowRect Geometry() const override { return WindowRect{}; }
  void ShowMessageBox(const std::string& text) override { PrintToStderr(text); }
};

// Prints each console line to standard output, or to standard error once a failure is reported.
class StreamConsole : public ConsoleWindowView, public LineConsole {
 public:
  ConsoleInterface* Console() override { return this; }
  void SetCallerForm(MainWindowView*) override {}
  void SetExePaths(const std::string&, const std::string&) override {}
  WindowRect Geometry() const override { return WindowRect{}; }
  void MoveTo(int, int) override {}
  void ClearLines() override {}
  void SetButtons(const ConsoleButtons&) override {}
  void SetBusyCursor(bool) override {}
  void ShowAndRepaint() override {}
  void AddLine(const std::string& line) override {
    std::fputs(line.c_str(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
  }
  void FocusDismiss() override {}
  void BeginFailureText() override {
    std::fflush(stdout);
    stream_ = stderr;
  }

 private:
  std::FILE* stream_ = stdout;
};

}  // namespace

void AddBuildCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "build", "Build the launcher EXE of an executable JAR, named after the JAR, in its folder");
  auto request = std::make_shared<RunRequest>();
  command->add_option("jar", request->jarPath, "The executable JAR")->required();
  command->add_option("--icon", request->iconPath, "An icon (.ico) for the launcher");
  command->add_flag("--x64", request->build64,
                    "Also build the 64-bit launcher, named after the JAR with -x64");
  command->callback([request, &exitCode] {
    // The run makes the JAR's folder the current folder: names given relative to the folder the
    // command started in must not change their meaning on the way.
    RunRequest run = *request;
    run.jarPath = platform::FullPath(run.jarPath);
    if (!run.iconPath.empty()) run.iconPath = platform::FullPath(run.iconPath);

    SetErrorBoxHandler(&PrintToStderr);
    HeadlessMainWindow mainWindow;
    StreamConsole console;
    // Ctrl-C or SIGTERM stops the tool that runs, removes the temporary files and leaves the
    // previous launcher in place; the command then ends with the shells' code for the signal.
    platform::CatchInterrupts();
    try {
      RunOutcome outcome = RunGeneration(run, mainWindow, console);
      exitCode = outcome == RunOutcome::Succeeded ? 0 : 1;
    } catch (const RunInterrupted& stop) {
      PrintToStderr("Interrupted.");
      exitCode = 128 + stop.signal;
    }
  });
}
