// Error codes are the system's last-error values; their texts come from the system in UTF-16 and
// are handed on as UTF-8, with the CR LF they end with.
#include <windows.h>

#include "platform/errors.h"
#include "platform/wide_win32.h"

namespace platform {

uint32_t LastError() {
  return GetLastError();
}

std::string ErrorText(uint32_t code) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer),
      0, nullptr);
  if (length == 0 || buffer == nullptr) {
    if (buffer != nullptr) LocalFree(buffer);
    return "Unknown error " + std::to_string(code) + "\r\n";
  }
  std::string text = Narrow(std::wstring(buffer, length));
  LocalFree(buffer);
  return text;
}

}  // namespace platform
