// Compiles the resource script with a toolchain's resource compiler and links the launcher.
#include <cstdio>
#include <string>

#include "platform/locale.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "tools/run_tool.h"
#include "tools/trace_file.h"

namespace {

/// Remembers the current folder and sets it back when the scope ends, on every path.
class CurrentFolderKeeper {
 public:
  CurrentFolderKeeper() : folder_(platform::CurrentFolder()) {}
  ~CurrentFolderKeeper() { Restore(); }
  CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
  CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

  void Restore() const {
    if (!folder_.empty()) platform::SetCurrentFolder(folder_);
  }

 private:
  std::string folder_;
};

}  // namespace

void Project::CompileAndLink(const std::string& toolchainName, const std::string& scriptFile,
                             const std::string& objectFile, const std::string& targetFile) const {
  // Copies: the caller may pass fields of this project or texts it changes meanwhile.
  const std::string toolchain = toolchainName;
  const std::string script = scriptFile;
  const std::string object = objectFile;
  const std::string target = targetFile;

  TraceFile trace;
  CurrentFolderKeeper keeper;

  const std::string windres = ToolPath(toolchain, "windres.exe");
  RequireTool(windres);

  // The resource compiler runs in its toolchain folder, started by name, so that it finds
  // cpp.exe beside itself.
  platform::SetCurrentFolder(platform::InstallFolder() + toolchain);
  std::string command = "windres.exe --preprocessor=cpp.exe ";
  // The script holds narrow texts as they are; the resource compiler must read them in the code
  // page they are in. Hosts whose narrow texts are UTF-8 say so; the system's ANSI code page is
  // the resource compiler's own default everywhere else.
  if (platform::NarrowCodePage() == 65001) command += "--codepage=65001 ";
  command += QuoteArgument(script) + " " + QuoteArgument(object);
  std::string output;
  int32_t result = RunTool(nullptr, command, nullptr, output);
  trace.WriteRun(nullptr, command, output);
  if (result != 0) throw MakeFileWriteException(object);

  const std::string ld = ToolPath(toolchain, "ld.exe");
  RequireTool(ld);

  // The linker runs in the caller's folder, where a bare target name lands.
  keeper.Restore();
  output.clear();

  const bool windowed = ApplicationType != 0;
  std::string link = "-Bstatic -s --gc-sections ";
  if (windowed) link += "--subsystem windows ";
  link += "-o " + QuoteArgument(ResolvePath(target)) + " ";
  link += QuoteArgument(ToolPath(toolchain, windowed ? "w.o" : "c.o")) + " ";
  link += QuoteArgument(object) + " ";
  link += QuoteArgument(ToolPath(toolchain, "crt2.o")) + " ";
  link += QuoteArgument(ToolPath(toolchain, "crtbegin.o")) + " ";
  link += QuoteArgument(ToolPath(toolchain, "crtend.o")) + " ";
  link += "-L" + QuoteArgument(ToolPath(toolchain, "")) + " ";
  link += "-lruntime -lmingw32 -lgcc -lmoldname -lmingwex ";
  link += "-lmsvcrt -lgdi32 -luser32 -lkernel32 -ladvapi32 -lshell32 -lcomctl32";
  result = RunTool(ld.c_str(), link, nullptr, output);
  trace.WriteRun(ld.c_str(), link, output);
  if (result != 0) throw MakeFileWriteException(target);
}
