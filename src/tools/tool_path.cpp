// Not built yet: replaced by the real implementation.
#include "project/project.h"
std::string Project::ToolPath(const std::string& toolchain, const std::string& file) {
  return toolchain + file;
}
std::string Project::QuoteArgument(const std::string& text) {
  return '"' + text + '"';
}
