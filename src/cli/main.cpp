// ostrelc: the command-line front end of Korvane Ostrel.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/build_options.h"
#include "cli/commands.h"
#include "cli/printable.h"
#include "platform/environment.h"
#include "platform/program.h"
#include "project/failure.h"
#include "run/report_failure.h"

namespace {

// The names the first argument may take, in the order the help lists them.
constexpr const char* kCommands[] = {"inspect", "init", "build", "modules", "link-arguments"};

// The commands' command lines. Their help states each one's exit codes.
void AddInspectCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "inspect",
      "Read an executable JAR's manifest as a build does and print the main class and the class "
      "path the launcher would get.\nExit code 0: an executable JAR; 1: the JAR cannot be read, "
      "or its manifest names no main class (the reason on standard error); 2: bad usage, or its "
      "manifest holds a value no launcher could use.");
  auto jar = std::make_shared<std::string>();
  command->add_option("jar", *jar, "The JAR file")->required();
  command->callback([jar, &exitCode] { exitCode = RunInspect(*jar); });
}

void AddInitCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "init",
      "Write a project file for an executable JAR beside it (app.jar gives app.ostrel.toml), "
      "filled from its manifest, every other key commented out with its default.\nExit code 0: "
      "written; 1: the JAR cannot be read or is not executable, or the file cannot be written; "
      "2: bad usage, a manifest value no launcher could use, the project file already exists (it "
      "is never overwritten), or the JAR's name is not UTF-8, which a project file cannot hold.");
  auto jar = std::make_shared<std::string>();
  command->add_option("jar", *jar, "The executable JAR")->required();
  command->callback([jar, &exitCode] { exitCode = RunInit(*jar); });
}

void AddBuildCommand(CLI::App& app, int& exitCode, const std::optional<std::string>& signPassword) {
  auto* command = app.add_subcommand(
      "build",
      "Build the launcher EXE of an executable JAR, or of a project file (.toml) that names one.\n"
      "Flags override the project file. Exit code 0: built; 1: generation failed (the reason on "
      "standard error); 2: bad usage, a bad project file (file:line: key: reason), or a value no "
      "launcher could use (a manifest value that is not UTF-8, a file name it cannot extract).");
  auto options = std::make_shared<BuildOptions>();
  AddBuildOptions(*command, *options);
  command->callback(
      [options, &exitCode, &signPassword] { exitCode = RunBuild(*options, signPassword); });
}

void AddModulesCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "modules",
      "Print the Java modules an executable JAR and its manifest's class path need, from the "
      "host JDK's jdeps, as the list \"jlink --add-modules\" takes.\nExit code 0: printed; 1: the "
      "JAR cannot be read, or jdeps is missing or fails; 2: bad usage.");
  auto jar = std::make_shared<std::string>();
  command->add_option("jar", *jar, "The JAR file")->required();
  command->callback([jar, &exitCode] { exitCode = RunModules(*jar); });
}

void AddLinkArgumentsCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "link-arguments",
      "Print the linker's arguments for a launcher of this installation, each ended by a zero "
      "byte.");
  command->group("");  // left out of the help
  auto options = std::make_shared<LinkArgumentsOptions>();
  command->add_option("toolchain", options->toolchain, "w32 or w64")
      ->required()
      ->check(CLI::IsMember({"w32", "w64"}));
  command->add_option("output", options->output, "The image the linker writes")->required();
  command->add_option("objects", options->objects, "The program's own objects");
  command
      ->add_option("--entry", options->entry,
                   "The launcher's console or windowed entry, or none for a program with its own "
                   "main")
      ->check(CLI::IsMember({"console", "windowed", "none"}));
  command->add_flag("--no-runtime", options->noRuntime, "Leave the launcher runtime out");
  command
      ->add_option("--piece", options->pieces,
                   "An optional piece of the launcher runtime to link; may be given again")
      ->allow_extra_args(false)
      ->check(CLI::IsMember({"splash", "service", "instance", "jars"}));
  command->callback([options, &exitCode] { exitCode = RunLinkArguments(*options); });
}

}  // namespace

int main(int argc, char** argv) {
  // The signing password is the signer's alone: taken out of the environment before anything
  // runs, so that no other tool (the extractor, the resource compiler, the linker) inherits it.
  const std::optional<std::string> signPassword =
      platform::TakeEnvironmentVariable("OSTREL_SIGN_PASSWORD");

  CLI::App app{"Korvane Ostrel turns an executable JAR into a native Windows launcher EXE.",
               "ostrelc"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "ostrelc " OSTREL_VERSION);
  int exitCode = 0;
  AddInspectCommand(app, exitCode);
  AddInitCommand(app, exitCode);
  AddBuildCommand(app, exitCode, signPassword);
  AddModulesCommand(app, exitCode);
  AddLinkArgumentsCommand(app, exitCode);
  platform::UseUtf8Console();
  // The arguments in UTF-8, the program's name left out.
  std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  if (!arguments.empty()) arguments.erase(arguments.begin());

  // A first word that names no command is one the parser would only call a missing command.
  if (!arguments.empty() && !arguments[0].empty() && arguments[0][0] != '-' &&
      std::find(std::begin(kCommands), std::end(kCommands), arguments[0]) == std::end(kCommands)) {
    std::fprintf(stderr,
                 "ostrelc: %s: no such command; the commands are build, init, inspect and modules "
                 "(ostrelc --help).\n",
                 Printable(arguments[0]).c_str());
    return kExitRefused;
  }

  // The parser takes the arguments in the reverse order.
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    // Help and version are successful requests; everything else is bad usage.
    int code = app.exit(error);
    return code == 0 ? 0 : kExitRefused;
  } catch (const CppException& failure) {
    // The commands report their own failures; one that escapes them still ends with its text.
    ReportFailure(failure, nullptr);
    return kExitFailed;
  } catch (const std::bad_alloc&) {
    std::fputs("ostrelc: out of memory.\n", stderr);
    return kExitFailed;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "ostrelc: %s\n", failure.what());
    return kExitFailed;
  }
  return exitCode;
}
