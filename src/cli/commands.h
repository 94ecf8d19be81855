// The subcommands of ostrelc. Each registers itself on the application and sets the exit code
// its run ends with.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

void AddInspectCommand(CLI::App& app, int& exitCode);
/// signPassword: the value of OSTREL_SIGN_PASSWORD, already taken out of the environment; nothing
/// when the variable was not set (an empty value is the empty password).
void AddBuildCommand(CLI::App& app, int& exitCode, const std::optional<std::string>& signPassword);
void AddInitCommand(CLI::App& app, int& exitCode);
/// The modules a JAR needs, from the host JDK's jdeps, for jlink.
void AddModulesCommand(CLI::App& app, int& exitCode);
/// The linker's arguments for a launcher, for scripts; hidden from the help.
void AddLinkArgumentsCommand(CLI::App& app, int& exitCode);
