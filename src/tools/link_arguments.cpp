#include "tools/link_arguments.h"

#include <sstream>

#include "platform/paths.h"

std::vector<std::string> LinkArguments(const LinkRequest& request) {
  std::string folder = request.toolFolder;
  while (!folder.empty() && (folder.back() == platform::kPathSeparator || folder.back() == '/')) {
    folder.pop_back();
  }
  const std::string in = folder + platform::kPathSeparator;

  std::vector<std::string> args = {"-Bstatic", "-s", "--gc-sections"};
  // A launcher that carries a runtime holds megabytes of it as a resource: with sections at page
  // offsets in the file, wine maps the image as it is instead of reading it whole into memory
  // at every start, as it must for the usual 512-byte file alignment.
  if (request.runtime && request.bundle) args.insert(args.end(), {"--file-alignment", "4096"});
  if (request.entry == LinkEntry::Windowed) args.insert(args.end(), {"--subsystem", "windows"});
  args.insert(args.end(), {"-o", request.output});
  if (request.entry != LinkEntry::None) {
    args.push_back(in + (request.entry == LinkEntry::Windowed ? "w.o" : "c.o"));
  }
  args.insert(args.end(), request.objects.begin(), request.objects.end());
  // A launcher brings its own start-up code in its entry object; a program of its own uses the
  // C run-time's.
  if (request.entry == LinkEntry::None) {
    for (const char* startUp : {"crt2.o", "crtbegin.o", "crtend.o"}) args.push_back(in + startUp);
  }
  args.push_back("-L" + folder);
  if (request.runtime && request.bundle) {
    args.insert(args.end(), {"-lbundle", "-lz"});
  } else if (request.runtime) {
    args.push_back("-lruntime");
  }
  // tools/link_libraries.txt, which the build also stages the toolchain folders from.
  std::istringstream libraries(OSTREL_LINK_LIBRARIES);
  for (std::string library; libraries >> library;) args.push_back("-l" + library);
  return args;
}
