// The sink for progress lines. Every operation that takes a ConsoleInterface pointer accepts a
// null pointer and then prints nothing.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

class ConsoleInterface {
 public:
  /// Formats by the printf rules (at most 8,191 characters) and appends the result as lines,
  /// split at CR LF, LF or CR. Texts that may hold a percent sign go in as a "%s" argument.
  virtual void Print(const char* format, ...) = 0;

 protected:
  ~ConsoleInterface() = default;
};

/// printf into a text of at most 8,191 characters; longer results are cut there.
std::string FormatConsoleText(const char* format, va_list args);

/// Splits a text into console lines: CR LF, LF and CR each end a line; a line end at the very
/// end adds no empty line; an empty text gives no line.
std::vector<std::string> SplitConsoleLines(std::string_view text);

/// A console that formats and splits, then hands each line to AddLine.
class LineConsole : public ConsoleInterface {
 public:
  void Print(const char* format, ...) override;
  virtual void AddLine(const std::string& line) = 0;

 protected:
  ~LineConsole() = default;
};
