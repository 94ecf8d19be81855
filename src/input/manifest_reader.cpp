// Not built yet: replaced by the real implementation.
#include "project/project.h"
bool Project::ReadJarManifest(const std::string&) {
  return false;
}
std::string Project::SplitClassPath(const std::string& value) {
  return value;
}
