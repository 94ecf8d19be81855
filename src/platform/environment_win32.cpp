#include <stdlib.h>
#include <windows.h>

#include "platform/environment.h"
#include "platform/wide_win32.h"

namespace platform {

ChildTempFolder::ChildTempFolder(const std::string& folder) {
  // GetTempPath, which Windows programs take their temporary folder from, reads TMP, then TEMP.
  for (const char* name : {"TMP", "TEMP"}) {
    std::wstring wideName = Wide(name);
    DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    std::optional<std::string> old;
    if (size > 0) {
      std::wstring value(size, L'\0');
      DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
      value.resize(length);
      old = Narrow(value);
    }
    saved_.emplace_back(name, old);
    SetEnvironmentVariableW(wideName.c_str(), Wide(folder).c_str());
  }
}

ChildTempFolder::~ChildTempFolder() {
  for (const auto& [name, value] : saved_) {
    SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
  }
}

std::optional<std::string> TakeEnvironmentVariable(const std::string& name) {
  std::wstring wideName = Wide(name);
  // An empty variable still reports one unit, its terminating zero; a missing one reports none.
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  // Child processes get the process's environment block, which this call changes; the C
  // runtime's copy is changed too, so that no later lookup finds the value either.
  SetEnvironmentVariableW(wideName.c_str(), nullptr);
  _wputenv((wideName + L"=").c_str());
  return Narrow(value);
}

}  // namespace platform
