#include "platform/paths.h"
#include "project/project.h"

std::string Project::ToolPath(const std::string& toolchain, const std::string& file) {
  std::string path = platform::InstallFolder() + toolchain;
  if (!file.empty()) path += platform::kPathSeparator + file;
  return path;
}

std::string Project::QuoteArgument(const std::string& text) {
  return '"' + text + '"';
}
