// Not built yet: replaced by the real implementation.
#include "tools/run_tool.h"
int32_t RunTool(const char*, const std::string&, const char*, std::string& output) {
  output += "ERROR: Unable to create required process.\n";
  return -1;
}
