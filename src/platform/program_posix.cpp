/*
 * Copies argv into strings unchanged; the console needs no setup.
 */
#include "platform/program.h"

namespace platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

}  // namespace platform
