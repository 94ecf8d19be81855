#include "cli/commands.h"

void AddBuildCommand(CLI::App& app, int& exitCode) {
  (void)app;
  (void)exitCode;
}
