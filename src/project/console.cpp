/*
 * Turns one printf-style call into console lines: Print formats the arguments into a bounded text,
 * splits it and hands the pieces to AddLine in order.
 */
#include "project/console.h"

#include <cstdio>

std::string FormatConsoleText(const char* format, va_list args) {
  char buffer[8192];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return std::string();
  // vsnprintf returns the length the whole text needed, so 10,000 means the buffer holds only the
  // first 8,191 characters and a null.
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

std::vector<std::string> SplitConsoleLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

void LineConsole::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatConsoleText(format, args);
  va_end(args);
  for (const std::string& line : SplitConsoleLines(text)) AddLine(line);
}
