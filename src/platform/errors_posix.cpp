// Error codes are errno values. Their texts end with the host's line end "\n" where Windows
// texts end with CR LF: every consumer splits lines at either, and standard error stays free of
// stray carriage returns.
#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace platform {

uint32_t LastError() {
  return static_cast<uint32_t>(errno);
}

std::string ErrorText(uint32_t code) {
  char buffer[256];
  // The GNU form returns the text, which may or may not be the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  return std::string(text) + "\n";
}

}  // namespace platform
