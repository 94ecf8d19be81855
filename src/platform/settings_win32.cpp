// The trace file setting: value "TraceFile" of HKEY_CURRENT_USER\Software\Tarnwick\Korvane.
#include <windows.h>

#include <vector>

#include "platform/settings.h"
#include "platform/wide_win32.h"

namespace platform {

// Asks for the value twice, first for type and size, then for the text; a failure at any step
// gives an empty string.
std::string ReadTraceFileSetting() {
  HKEY vendor = nullptr;
  // Creating also opens a key that exists. If that fails, for instance because full access is
  // refused, a read-only open is tried.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tarnwick", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &vendor, nullptr) != ERROR_SUCCESS &&
      RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Tarnwick", 0, KEY_READ, &vendor) !=
          ERROR_SUCCESS) {
    return std::string();
  }
  std::string result;
  HKEY product = nullptr;
  if (RegOpenKeyExW(vendor, L"Korvane", 0, KEY_QUERY_VALUE, &product) == ERROR_SUCCESS) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(product, L"TraceFile", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_SZ && bytes > 0) {
      // The size is in bytes: 10 bytes are five UTF-16 units, so six elements are allocated.
      std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
      if (RegQueryValueExW(product, L"TraceFile", nullptr, &type,
                           reinterpret_cast<BYTE*>(value.data()), &bytes) == ERROR_SUCCESS) {
        // The stored text need not end in a zero; the extra element guarantees one.
        result = Narrow(value.data());
      }
    }
    RegCloseKey(product);
  }
  RegCloseKey(vendor);
  return result;
}

}  // namespace platform
