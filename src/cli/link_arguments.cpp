// ostrelc link-arguments: the linker's arguments for a launcher, for the benchmarks and test
// scripts that link launchers of their own. Not listed in the help: it is no part of building.
#include "tools/link_arguments.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/paths.h"
#include "project/project.h"

namespace {

struct LinkArgumentsOptions {
  std::string toolchain;
  std::string output;
  std::vector<std::string> objects;
  std::string entry = "console";
  bool noRuntime = false;
};

// Every argument followed by a zero byte: a script reads them into a list as they are, whatever
// the paths hold, and no shell splits them.
int PrintLinkArguments(const LinkArgumentsOptions& options) {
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

}  // namespace

void AddLinkArgumentsCommand(CLI::App& app, int& exitCode) {
  auto* command = app.add_subcommand(
      "link-arguments",
      "Print the linker's arguments for a launcher of this installation, each ended by a zero "
      "byte.");
  command->group("");  // left out of the help
  auto options = std::make_shared<LinkArgumentsOptions>();
  command->add_option("toolchain", options->toolchain, "w32 or w64")
      ->required()
      ->check(CLI::IsMember({"w32", "w64"}));
  command->add_option("output", options->output, "The image the linker writes")->required();
  command->add_option("objects", options->objects, "The program's own objects");
  command
      ->add_option("--entry", options->entry,
                   "The launcher's console or windowed entry, or none for a program with its own "
                   "main")
      ->check(CLI::IsMember({"console", "windowed", "none"}));
  command->add_flag("--no-runtime", options->noRuntime, "Leave the launcher runtime out");
  command->callback([options, &exitCode] { exitCode = PrintLinkArguments(*options); });
}
