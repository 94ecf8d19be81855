#include "tools/link_arguments.h"

#include <sstream>
#include <utility>

#include "launcher_contract.h"
#include "platform/paths.h"
#include "text.h"

LauncherPieces PiecesFor(const std::function<std::string(int id)>& configText, bool splashBitmap,
                         bool embeddedJars) {
  const std::string service = configText(CFG_SERVICE_NAME);
  const std::string instance = configText(CFG_SINGLE_INSTANCE);
  // The launcher runs as a service for any name, and guards its instance for any number but 0;
  // a text that is no number means 0 (text_to_number is the launcher's own reading).
  return LauncherPieces{
      .splash = splashBitmap,
      .service = !service.empty() && service != CFG_EMPTY_MARKER,
      .singleInstance = text_to_number(instance.c_str(), 0) != 0,
      .embeddedJars = embeddedJars,
  };
}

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
  // Explicit objects, so that the linker never takes the stand-ins of libruntime.a in their place.
  if (request.runtime) {
    const std::pair<bool, const char*> pieces[] = {{request.pieces.splash, "splash.o"},
                                                   {request.pieces.service, "service.o"},
                                                   {request.pieces.singleInstance, "instance.o"},
                                                   {request.pieces.embeddedJars, "jars.o"}};
    for (const auto& [linked, object] : pieces) {
      if (linked) args.push_back(in + object);
    }
  }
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
