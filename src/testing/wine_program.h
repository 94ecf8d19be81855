// Wine's own programs (reg, regedit, sc, net, cmd, start), named by their Windows path. Named
// bare ("wine64 reg"), the loader first starts a process that only looks the name up and starts
// the program as a second one: that doubles the processor time of a short program, and under the
// 32-bit loader, which runs emulated on a host without 32-bit support, a start costs half a second.
#pragma once

#include <string>

namespace testing_support {

/// The DLL overrides every test's wine runs with: no Mono or Gecko installer, no debugger that
/// waits on a crash, and no menu builder, which each new session would start for nothing.
inline constexpr const char* kWineDllOverrides =
    "mscoree,mshtml=;winedbg.exe,winemenubuilder.exe=d";

/// The Windows path of wine's program `name` (without .exe) for a process of `bits` bits: the
/// 32-bit loader runs the 32-bit copies of the prefix's syswow64 folder.
inline std::string WineProgram(const std::string& name, int bits = 64) {
  return std::string(bits == 32 ? "C:\\windows\\syswow64\\" : "C:\\windows\\system32\\") + name +
         ".exe";
}

}  // namespace testing_support
