// ostrelc: the command-line front end of Korvane Ostrel.
#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Korvane Ostrel turns an executable JAR into a native Windows launcher EXE.",
               "ostrelc"};
  app.require_subcommand(1);
  int exitCode = 0;
  AddInspectCommand(app, exitCode);
  AddBuildCommand(app, exitCode);
  CLI11_PARSE(app, argc, argv);
  return exitCode;
}
