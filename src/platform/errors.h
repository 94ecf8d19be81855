// System error codes and their texts.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// The calling thread's last system error (POSIX: errno).
uint32_t LastError();
/// The system's text for an error code, ending with a line end as Windows texts do (POSIX:
/// "\n", where Windows texts end with CR LF).
std::string ErrorText(uint32_t code);

}  // namespace platform
