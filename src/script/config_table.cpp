// Not built yet: replaced by the real implementation.
#include "project/project.h"
void Project::WriteConfigTable(std::FILE*) const {}
void Project::WriteStringEntry(std::FILE*, int, const std::string&) {}
std::string Project::EscapeRcString(const std::string& text) {
  return text;
}
std::string EncodeFolderName(const std::string& text) {
  return text;
}
