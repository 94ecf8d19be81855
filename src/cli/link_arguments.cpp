// ostrelc link-arguments: the linker's arguments for a launcher, for the benchmarks and test
// scripts that link launchers of their own. Not listed in the help: it is no part of building.
#include "tools/link_arguments.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/paths.h"
#include "project/project.h"

// Every argument followed by a zero byte: a script reads them into a list as they are, whatever
// the paths hold, and no shell splits them.
int RunLinkArguments(const LinkArgumentsOptions& options) {
  LinkRequest request;
  request.toolFolder = Project::ToolPath(options.toolchain, "");
  request.output = platform::FullPath(options.output);
  for (const std::string& object : options.objects) {
    request.objects.push_back(platform::FullPath(object));
  }
  request.entry = options.entry == "windowed" ? LinkEntry::Windowed
                  : options.entry == "none"   ? LinkEntry::None
                                              : LinkEntry::Console;
  request.runtime = !options.noRuntime;
  for (const std::string& piece : options.pieces) {
    bool& linked = piece == "splash"     ? request.pieces.splash
                   : piece == "service"  ? request.pieces.service
                   : piece == "instance" ? request.pieces.singleInstance
                                         : request.pieces.embeddedJars;
    linked = true;
  }
  for (const std::string& arg : LinkArguments(request)) {
    std::fwrite(arg.data(), 1, arg.size(), stdout);
    std::fputc('\0', stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("The link arguments could not be written to standard output.\n", stderr);
    return 1;
  }
  return 0;
}
