#include "cli/commands.h"

void AddInspectCommand(CLI::App& app, int& exitCode) {
  (void)app;
  (void)exitCode;
}
