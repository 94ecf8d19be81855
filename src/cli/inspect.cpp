// ostrelc inspect: reads a JAR's manifest as a generation run does and shows what the launcher
// would get from it.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "run/generation_run.h"
#include "run/report_failure.h"

namespace {

// The text with every control character shown as "\x" and two upper-case hexadecimal digits, so
// that a manifest cannot move the cursor, clear the screen or retitle the terminal. Besides the
// C0 controls and DEL, this covers the C1 controls in their UTF-8 form (C2 80 to C2 9F).
std::string Printable(const std::string& text) {
  std::string shown;
  char escape[8];
  for (size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    bool c1 = byte == 0xC2 && i + 1 < text.size() &&
              static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
              static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else if (c1) {
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned char>(text[++i]));
      shown += escape;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

// Exit codes of the command.
constexpr int kExecutable = 0;
constexpr int kNotExecutable = 1;
constexpr int kUnreadable = 2;
constexpr int kRefused = 2;  // the manifest holds what no launcher could use

int Inspect(const std::string& jarArgument) {
  // The run reads a full path and makes the JAR's folder the current folder; a relative name
  // is therefore taken against the folder the command started in, before that change.
  std::string jarPath = platform::FullPath(jarArgument);
  platform::SetCurrentFolder(FolderPart(jarPath));

  bool executable;
  try {
    executable = CurrentProject.ReadJarManifest(jarPath);
  } catch (const InputRefused& failure) {
    ReportFailure(failure, nullptr);
    return kRefused;
  } catch (const CppException& failure) {
    ReportFailure(failure, nullptr);
    return kUnreadable;
  }
  std::printf("JAR: %s\n", Printable(jarPath).c_str());
  std::printf("Main class: %s\n", Printable(CurrentProject.AppClass).c_str());
  // The class path as the launcher gets it: the list rules have already dropped its controls.
  std::printf("Class path: %s\n",
              Printable(Project::FlattenList(CurrentProject.Classpath, false)).c_str());
  std::printf("Executable JAR: %s\n", executable ? "yes" : "no");
  std::fflush(stdout);
  if (!executable) {
    ShowErrorBox("Unable to parse executable JAR file.");
    return kNotExecutable;
  }
  return kExecutable;
}

}  // namespace

void AddInspectCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "inspect",
      "Read an executable JAR's manifest as a build does and print the main class and the class "
      "path the launcher would get.\nExit code 0: an executable JAR; 1: the manifest names no "
      "main class (\"Unable to parse executable JAR file.\" on standard error); 2: the JAR "
      "cannot be read, or its manifest holds a value no launcher could use (the reason on "
      "standard error).");
  auto jar = std::make_shared<std::string>();
  command->add_option("jar", *jar, "The JAR file")->required();
  command->callback([jar, &exitCode] { exitCode = Inspect(*jar); });
}
