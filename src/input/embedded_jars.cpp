// Not built yet: replaced by the real implementation.
#include "project/project.h"
bool Project::GenerateJars(const std::string&, ConsoleInterface*) const {
  return false;
}
