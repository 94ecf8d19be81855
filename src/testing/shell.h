// Shell commands for tests: run one, quote a word for it, or collect what it prints.
#pragma once

#include <string>

namespace testing_support {

/// How a program run by a test ended: its exit status and what it wrote.
struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

/// Runs a command with /bin/sh; returns its exit status, or -1 when it did not end normally.
int Shell(const std::string& command);
/// The text as one single-quoted shell word.
std::string ShellQuote(const std::string& text);
/// Runs a command with /bin/sh and returns what it wrote to standard output.
std::string CommandOutput(const std::string& command);

}  // namespace testing_support
