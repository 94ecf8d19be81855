// ostrelc build: the main window's generation run without windows. Progress lines go to standard
// output; failures, and the box texts of the desktop app, go to standard error.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/build_options.h"
#include "cli/commands.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"
#include "project/project.h"
#include "project/project_keys.h"
#include "run/generation_run.h"
#include "run/report_failure.h"
#include "tools/sign.h"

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

// Exit codes of the command.
constexpr int kBuilt = 0;
constexpr int kGenerationFailed = 1;
constexpr int kBadUsage = 2;

// The signing request of the options, checked before anything runs; empty certificate when the
// launchers are not signed.
SignRequest SigningOf(const BuildOptions& options) {
  SignRequest request;
  if (options.sign.empty()) {
    if (!options.signPasswordFile.empty() || !options.timestampUrl.empty()) {
      throw ProjectFileError("command line: --sign-password-file and --timestamp-url need --sign");
    }
    return request;
  }
  request.certificate = platform::FullPath(options.sign);
  if (platform::Classify(request.certificate) != platform::PathKind::File) {
    throw ProjectFileError("command line: --sign: no such certificate file: " +
                           request.certificate);
  }
  request.timestampUrl = options.timestampUrl;
  if (!options.signPasswordFile.empty()) {
    request.passwordFile = platform::FullPath(options.signPasswordFile);
    if (platform::Classify(request.passwordFile) != platform::PathKind::File) {
      throw ProjectFileError("command line: --sign-password-file: no such file: " +
                             request.passwordFile);
    }
  } else if (const char* password = std::getenv("OSTREL_SIGN_PASSWORD")) {
    request.password = password;
  } else {
    throw ProjectFileError(
        "command line: --sign: give the certificate's password in the environment variable "
        "OSTREL_SIGN_PASSWORD or in a file named by --sign-password-file");
  }
  return request;
}

// Reads the manifest, applies the settings and prints them with the configuration table.
int PrintConfig(const BuildSettings& settings) {
  try {
    bool executable = CurrentProject.ReadJarManifest(settings.jarPath);
    for (const std::string& note : ApplyBuildSettings(settings, CurrentProject)) {
      std::printf("# %s\n", note.c_str());
    }
    if (CurrentProject.AppClass.empty() || (!executable && !settings.mainClass)) {
      ShowErrorBox(kNotExecutableText);
      return kGenerationFailed;
    }
  } catch (const CppException& failure) {
    ReportFailure(failure, nullptr);
    return kGenerationFailed;
  }
  std::fputs(WriteProjectKeys(settings, CurrentProject, KeyStyle::Resolved).c_str(), stdout);
  std::printf("\n# The launcher's configuration table:\n");
  CurrentProject.WriteConfigTable(stdout);
  std::fflush(stdout);
  return kBuilt;
}

// Signs every launcher the project names; false (with the reason on standard error) at the
// first failure.
bool SignTargets(const Project& project, const SignRequest& request) {
  for (const std::string* target : {&project.TargetExe, &project.TargetExe64}) {
    if (target->empty()) continue;
    try {
      std::printf("Signing %s ...\n", target->c_str());
      std::fflush(stdout);
      SignExecutable(*target, request);
    } catch (const CppException& failure) {
      ReportFailure(failure, nullptr);
      return false;
    }
  }
  return true;
}

int Build(const BuildOptions& options) {
  BuildSettings settings;
  SignRequest signing;
  try {
    settings = ResolveBuildSettings(options);
    signing = SigningOf(options);
  } catch (const ProjectFileError& error) {
    PrintToStderr(error.what());
    return kBadUsage;
  }
  if (options.printConfig) return PrintConfig(settings);

  RunRequest run;
  run.jarPath = settings.jarPath;
  if (!signing.certificate.empty()) run.otherInputs.push_back({"--sign", signing.certificate});
  if (!signing.passwordFile.empty()) {
    run.otherInputs.push_back({"--sign-password-file", signing.passwordFile});
  }
  auto configure = [&settings](Project& project, bool executable) {
    for (const std::string& note : ApplyBuildSettings(settings, project)) {
      std::printf("%s\n", note.c_str());
    }
    std::fflush(stdout);
    return !project.AppClass.empty() && (executable || settings.mainClass.has_value());
  };

  SetErrorBoxHandler(&PrintToStderr);
  HeadlessMainWindow mainWindow;
  StreamConsole console;
  // Ctrl-C or SIGTERM stops the tool that runs, removes the temporary files and leaves the
  // previous launcher in place; the command then ends with the shells' code for the signal.
  platform::CatchInterrupts();
  try {
    RunOutcome outcome = RunGeneration(run, mainWindow, console, configure);
    if (outcome == RunOutcome::Refused) return kBadUsage;
    if (outcome != RunOutcome::Succeeded) return kGenerationFailed;
    if (!signing.certificate.empty() && !SignTargets(CurrentProject, signing)) {
      return kGenerationFailed;
    }
  } catch (const RunInterrupted& stop) {
    PrintToStderr("Interrupted.");
    return 128 + stop.signal;
  }
  if (platform::StandardOutputIsTerminal()) {
    for (const std::string* target : {&CurrentProject.TargetExe, &CurrentProject.TargetExe64}) {
      uint64_t size = 0;
      if (!target->empty() && platform::FileSize(*target, size)) {
        std::printf("%s: %llu bytes\n", target->c_str(), static_cast<unsigned long long>(size));
      }
    }
  }
  return kBuilt;
}

}  // namespace

void AddBuildCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "build",
      "Build the launcher EXE of an executable JAR, or of a project file (.toml) that names one.\n"
      "Flags override the project file. Exit code 0: built; 1: generation failed (the reason on "
      "standard error); 2: bad usage or a bad project file (file:line: key: reason).");
  auto options = std::make_shared<BuildOptions>();
  AddBuildOptions(*command, *options);
  command->callback([options, &exitCode] { exitCode = Build(*options); });
}
