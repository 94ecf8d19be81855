// The private pipe of the latest child started, for tests.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// "\\.\pipe\KORVANE_" and four upper-case hexadecimal numbers: process id, thread id, tick count
/// and the number of children started before.
std::string LastPipeName();
/// How many children have been started (each takes its number, then adds 1).
uint32_t PipeCounter();

}  // namespace platform
