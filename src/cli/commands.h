// The subcommands of ostrelc. Each registers itself on the application and sets the exit code
// its run ends with.
#pragma once

#include <CLI/CLI.hpp>

void AddInspectCommand(CLI::App& app, int& exitCode);
void AddBuildCommand(CLI::App& app, int& exitCode);
void AddInitCommand(CLI::App& app, int& exitCode);
