// Not built yet: replaced by the real implementation.
#include "project/project.h"
std::string Project::FlattenList(const std::string& list, bool) {
  return list;
}
std::string Project::TranslateJvmOptions(const std::string& text) {
  return text;
}
