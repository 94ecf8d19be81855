// Runs a command-line tool with its standard output and error collected into one text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Starts the program and collects everything it writes to standard output and standard error
/// into output (appended; never cleared), zero bytes included. application may be null (the first
/// word of the command line names the program); workFolder may be null (the current folder
/// applies). Returns the program's exit code, or -1 with a line beginning "ERROR: " appended when
/// the runner failed. An exit code with all 32 bits set also gives -1. Blocks until the program has
/// ended, at most for the tool deadline (minutes): a program still running then is ended, and an
/// "ERROR: " line naming it is appended. After an interrupt (platform::CatchInterrupts) the program
/// is ended and RunInterrupted is thrown.
int32_t RunTool(const char* application, const std::string& commandLine, const char* workFolder,
                std::string& output);

/// The result of RunTool when the tool wrote more than the caller's output limit.
constexpr int32_t kToolOutputTooLarge = -2;

/// RunTool that collects at most outputLimit bytes. A tool that writes more is not waited for:
/// the first outputLimit bytes stay in output, followed by a line beginning "ERROR: ", and the
/// result is kToolOutputTooLarge. The tool's end of the pipe is closed, so it stops writing.
int32_t RunTool(const char* application, const std::string& commandLine, const char* workFolder,
                std::string& output, size_t outputLimit);

/// Throws RuntimeException "Unable to create required process: " and the path when no tool can
/// be read at the path, so that a missing tool is named before anything runs.
void RequireTool(const std::string& path);

/// Replaces the tool deadline (milliseconds; 0 restores it), so that tests need not wait minutes.
void SetToolDeadlineForTesting(long long milliseconds);
