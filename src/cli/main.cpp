// ostrelc: the command-line front end of Korvane Ostrel.
#include <algorithm>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/program.h"

namespace {

// Exit code of a command line that cannot be understood.
constexpr int kBadUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Korvane Ostrel turns an executable JAR into a native Windows launcher EXE.",
               "ostrelc"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "ostrelc " OSTREL_VERSION);
  int exitCode = 0;
  AddInspectCommand(app, exitCode);
  AddInitCommand(app, exitCode);
  AddBuildCommand(app, exitCode);
  platform::UseUtf8Console();
  // The arguments in UTF-8, the program's name left out, in the reverse order the parser takes.
  std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  if (!arguments.empty()) arguments.erase(arguments.begin());
  std::reverse(arguments.begin(), arguments.end());
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    // Help and version are successful requests; everything else is bad usage.
    int code = app.exit(error);
    return code == 0 ? 0 : kBadUsage;
  }
  return exitCode;
}
