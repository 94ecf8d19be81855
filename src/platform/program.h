// What the command-line front end needs from the host at start: its arguments and its console.
#pragma once

#include <string>
#include <vector>

namespace platform {

/// The program's arguments in UTF-8, its own name first. POSIX: argv as it is. Windows: from the
/// UTF-16 command line, since the narrow argv loses every letter outside the ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);
/// Makes the console show UTF-8 output as the letters it encodes (nothing to do on POSIX).
void UseUtf8Console();

}  // namespace platform
