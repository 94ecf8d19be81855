#include <windows.h>

#include "platform/process.h"
#include "platform/program.h"
#include "platform/wide_win32.h"

namespace platform {

std::vector<std::string> ProgramArguments(int, char**) {
  // Split by the same rules the start-up code applies to the narrow argv. A lone surrogate stays
  // visible as such, so that a setting holding one is refused instead of taking U+FFFD.
  return SplitCommandLine(NarrowKeepingLoneSurrogates(GetCommandLineW()));
}

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace platform
