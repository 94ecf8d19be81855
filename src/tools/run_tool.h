// Runs a command-line tool with its standard output and error collected into one text.
#pragma once

#include <cstdint>
#include <string>

/// Starts the program and collects everything it writes to standard output and standard error
/// into output (appended; never cleared). application may be null (the first word of the command
/// line names the program); workFolder may be null (the current folder applies). Returns the
/// program's exit code, or -1 with a line beginning "ERROR: " appended when the runner failed.
int32_t RunTool(const char* application, const std::string& commandLine, const char* workFolder,
                std::string& output);
