// Not built yet: replaced by the real implementation.
#include "platform/errors.h"
namespace platform {
uint32_t LastError() {
  return 0;
}
std::string ErrorText(uint32_t) {
  return std::string();
}
}  // namespace platform
