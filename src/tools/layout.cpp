// Not built yet: replaced by the real implementation.
#include "project/project.h"
std::string Project::ResourcePath(const std::string& file) {
  return file;
}
std::string Project::MakeTempName() {
  return std::string();
}
