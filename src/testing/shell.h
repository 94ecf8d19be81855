// Shell commands for tests: run one, quote a word for it, or collect what it prints.
#pragma once

#include <string>

namespace testing_support {

/// Runs a command with /bin/sh; returns its exit status, or -1 when it did not end normally.
int Shell(const std::string& command);
/// The text as one single-quoted shell word.
std::string ShellQuote(const std::string& text);
/// Runs a command with /bin/sh and returns what it wrote to standard output.
std::string CommandOutput(const std::string& command);

}  // namespace testing_support
