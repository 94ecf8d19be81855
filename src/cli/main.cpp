// ostrelc: the command-line front end of Korvane Ostrel.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/printable.h"
#include "platform/environment.h"
#include "platform/program.h"
#include "project/failure.h"
#include "run/report_failure.h"

namespace {

// Exit codes of a command line that cannot be understood, and of a failure no command reported.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// The names the first argument may take, in the order the help lists them.
constexpr const char* kCommands[] = {"inspect", "init", "build", "modules", "link-arguments"};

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
    return kBadUsage;
  }

  // The parser takes the arguments in the reverse order.
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    // Help and version are successful requests; everything else is bad usage.
    int code = app.exit(error);
    return code == 0 ? 0 : kBadUsage;
  } catch (const CppException& failure) {
    // The commands report their own failures; one that escapes them still ends with its text.
    ReportFailure(failure, nullptr);
    return kFailed;
  } catch (const std::bad_alloc&) {
    std::fputs("ostrelc: out of memory.\n", stderr);
    return kFailed;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "ostrelc: %s\n", failure.what());
    return kFailed;
  }
  return exitCode;
}
