// Not built yet: replaced by the real implementation.
#include "project/project.h"
void Project::Generate(ConsoleInterface*) const {}
std::string Project::QuoteRcPath(const std::string& path) {
  return '"' + path + '"';
}
