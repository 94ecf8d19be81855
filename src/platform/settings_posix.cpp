// Not built yet: replaced by the real implementation.
#include "platform/settings.h"
namespace platform {
std::string ReadTraceFileSetting() {
  return std::string();
}
}  // namespace platform
