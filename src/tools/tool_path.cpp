#include "platform/paths.h"
#include "project/project.h"

std::string Project::ToolPath(const std::string& toolchain, const std::string& file) {
  std::string path = platform::InstallFolder() + toolchain;
  if (!file.empty()) path += platform::kPathSeparator + file;
  return path;
}

std::string Project::QuoteArgument(const std::string& text) {
  // The quoting that Windows programs' start-up code undoes: a double quote inside is preceded by
  // a backslash, and backslashes just before a double quote (or the closing one) are doubled, so
  // that the program receives exactly the text, whatever it holds.
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  quoted.append(backslashes, '\\');
  quoted += '"';
  return quoted;
}
