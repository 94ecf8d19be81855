// Not built yet: replaced by the real implementation.
#include "project/project.h"
void Project::WriteVersionInfo(std::FILE*, ConsoleInterface*) const {}
void Project::WriteVersionValue(std::FILE*, const char*, const std::u16string&) {}
void Project::WriteMessageTables(std::FILE*) const {}
void Project::WriteMessageEntry(std::FILE*, int, const std::u16string&) {}
