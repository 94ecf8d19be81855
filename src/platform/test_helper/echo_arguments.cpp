// A child for the process tests: prints its current folder and then each argument it received,
// one a line, in UTF-8 as the platform reads them; with the first argument "stderr" the lines go
// to standard error. Ends with the exit code given as the second argument, if any.
#include <cstdio>
#include <cstdlib>

#include "platform/paths.h"
#include "platform/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
  std::FILE* out = arguments.size() > 1 && arguments[1] == "stderr" ? stderr : stdout;
  std::fprintf(out, "%s\n", platform::CurrentFolder().c_str());
  for (size_t i = 1; i < arguments.size(); ++i) std::fprintf(out, "[%s]\n", arguments[i].c_str());
  return arguments.size() > 2 ? std::atoi(arguments[2].c_str()) : 0;
}
