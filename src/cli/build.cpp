// ostrelc build: the desktop app's generation run, printed. Progress lines go to standard output;
// failures, and the texts the desktop app shows in a box, go to standard error.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/build_options.h"
#include "cli/commands.h"
#include "cli/printable.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"
#include "project/project.h"
#include "project/project_keys.h"
#include "run/generation_run.h"
#include "run/report_failure.h"
#include "tools/sign.h"
#include "tools/temporary_file.h"

namespace {

void PrintToStderr(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  if (!text.empty() && text.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Prints the run's lines to standard output, or to standard error once a failure is reported; a
// text that stops the run goes to standard error.
class StreamEvents : public RunEvents, public LineConsole {
 public:
  ConsoleInterface* Console() override { return this; }
  void Stopped(const std::string& text) override { PrintToStderr(text); }
  void BeginFailureText() override {
    std::fflush(stdout);
    stream_ = stderr;
  }
  void AddLine(const std::string& line) override {
    std::fputs(line.c_str(), stream_);
    std::fputc('\n', stream_);
    std::fflush(stream_);
  }

 private:
  std::FILE* stream_ = stdout;
};

// The signing request of the options, checked before anything runs; empty certificate when the
// launchers are not signed. environmentPassword is OSTREL_SIGN_PASSWORD, when it was set.
SignRequest SigningOf(const BuildOptions& options,
                      const std::optional<std::string>& environmentPassword) {
  SignRequest request;
  if (options.sign.empty()) {
    if (!options.signPasswordFile.empty() || !options.timestampUrl.empty()) {
      throw ProjectFileError("command line: --sign-password-file and --timestamp-url need --sign");
    }
    return request;
  }
  // A pipe or a device would keep the signer waiting, or feed it something else.
  request.certificate = platform::FullPath(options.sign);
  if (platform::Classify(request.certificate) == platform::PathKind::Missing) {
    throw ProjectFileError("command line: --sign: no such certificate file: " +
                           request.certificate);
  }
  if (!platform::IsRegularFile(request.certificate)) {
    throw ProjectFileError("command line: --sign: not a regular file: " + request.certificate);
  }
  request.timestampUrl = options.timestampUrl;
  if (!options.signPasswordFile.empty()) {
    std::string passwordFile = platform::FullPath(options.signPasswordFile);
    if (platform::Classify(passwordFile) == platform::PathKind::Missing) {
      throw ProjectFileError("command line: --sign-password-file: no such file: " + passwordFile);
    }
    uint64_t size = 0;
    if (!platform::IsRegularFile(passwordFile) || !platform::FileSize(passwordFile, size)) {
      throw ProjectFileError("command line: --sign-password-file: not a regular file: " +
                             passwordFile);
    }
    // An empty file is the empty password, as an empty OSTREL_SIGN_PASSWORD is.
    if (size > 0) request.passwordFile = passwordFile;
  } else if (environmentPassword) {
    request.password = *environmentPassword;
  } else {
    throw ProjectFileError(
        "command line: --sign: give the certificate's password in the environment variable "
        "OSTREL_SIGN_PASSWORD or in a file named by --sign-password-file");
  }
  return request;
}

// The configuration table the launcher would carry, as the script writes it. The table is written
// to a file, and a private temporary file is the one kind every host has.
std::string ConfigTableText(const Project& project) {
  std::string folder = platform::TempFolder();
  std::string path = platform::MakeUniqueFile(folder, "ostrel-config-");
  if (path.empty()) {
    throw RuntimeException("The configuration table could not be written to a temporary file in " +
                           folder + ".");
  }
  TemporaryFile table(path);
  std::FILE* file = platform::OpenFile(path, "rb+");
  if (file == nullptr) {
    throw RuntimeException("The configuration table could not be written to " + path + ".");
  }
  std::string text;
  try {
    project.WriteConfigTable(file);
    bool written = std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0;
    char block[16384];
    size_t got = 0;
    while (written && (got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    if (!written || std::ferror(file)) {
      throw RuntimeException("The configuration table could not be read back from " + path + ".");
    }
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::fclose(file);
  return text;
}

// Prints the settings as a project file: the resolved settings, then the notes and the launcher's
// configuration table as comments. The whole text is made first, so a failure prints none of it.
int PrintConfig(const BuildSettings& settings) {
  std::string text;
  try {
    bool executable = CurrentProject.ReadJarManifest(settings.jarPath);
    std::vector<std::string> notes = ApplyBuildSettings(settings, CurrentProject);
    if (CurrentProject.AppClass.empty() || (!executable && !settings.mainClass)) {
      ShowErrorBox(kNotExecutableText);
      return kExitFailed;
    }
    text =
        "# Korvane Ostrel project file: the resolved settings of this build. Keys that are\n"
        "# commented out come from the JAR's manifest or the system, and are read again.\n";
    for (const std::string& note : notes) text += CommentLines(note);
    // Appended piece by piece: GCC 12 at -O3 takes "text" + a temporary string for an
    // overlapping copy (-Wrestrict), a false warning.
    text += '\n';
    text += WriteProjectKeys(settings, CurrentProject, KeyStyle::Resolved);
    text += "\n# The launcher's configuration table:\n";
    text += CommentLines(ConfigTableText(CurrentProject));
  } catch (const ProjectFileError& error) {
    PrintToStderr(error.what());
    return kExitRefused;
  } catch (const InputRefused& failure) {
    ReportFailure(failure, nullptr);
    return kExitRefused;
  } catch (const CppException& failure) {
    ReportFailure(failure, nullptr);
    return kExitFailed;
  }
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintToStderr("The settings could not be written to standard output.");
    return kExitFailed;
  }
  return kExitOk;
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

}  // namespace

int RunBuild(const BuildOptions& options, const std::optional<std::string>& signPassword) {
  BuildSettings settings;
  SignRequest signing;
  try {
    settings = ResolveBuildSettings(options);
    signing = SigningOf(options, signPassword);
  } catch (const ProjectFileError& error) {
    PrintToStderr(error.what());
    return kExitRefused;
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
  StreamEvents events;
  // Ctrl-C or SIGTERM stops the tool that runs, removes the temporary files and leaves the
  // previous launcher in place; the command then ends with the shells' code for the signal.
  platform::CatchInterrupts();
  try {
    RunOutcome outcome = RunGeneration(run, events, configure);
    if (outcome == RunOutcome::Refused) return kExitRefused;
    if (outcome != RunOutcome::Succeeded) return kExitFailed;
    if (!signing.certificate.empty() && !SignTargets(CurrentProject, signing)) {
      return kExitFailed;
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
  return kExitOk;
}
