// Not built yet: replaced by the real implementation.
#include "project/failure.h"
#include "project/project.h"
void Project::CompileAndLink(const std::string&, const std::string&, const std::string&,
                             const std::string&) const {
  throw RuntimeException("Compile and link is not built yet.");
}
