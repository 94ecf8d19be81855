// Compiles the resource script with a toolchain's resource compiler and links the launcher.
//
// Nothing that comes from the user or the environment reaches a shell or a tool's option parser:
// the resource compiler runs inside the private workspace that holds the script and copies of its
// inputs, on file names chosen here, and starts its preprocessor directly, not through a shell;
// the linker gets full paths only, so no name it sees can start with "-" or "@". The launcher is
// linked under a unique temporary name beside the target and renamed over the target only once it
// is complete, so the folder holds either the previous launcher or the new one, never a part of
// one.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "project/failure.h"
#include "project/project.h"
#include "tools/link_arguments.h"
#include "tools/run_tool.h"
#include "tools/temporary_file.h"
#include "tools/trace_file.h"

namespace {

// How many of a failed tool's last output lines the failure shows.
constexpr size_t kToolOutputLines = 8;

// The last lines of a tool's output that hold anything.
std::string LastLines(const std::string& output, size_t count) {
  size_t end = output.find_last_not_of("\r\n");
  if (end == std::string::npos) return std::string();
  size_t start = end + 1;
  for (size_t lines = 0; lines < count && start > 0; ++lines) {
    size_t lineEnd = output.find_last_of('\n', start - 1);
    start = lineEnd == std::string::npos ? 0 : lineEnd;
    if (start == 0) break;
  }
  if (start > 0) ++start;  // behind the line end
  return output.substr(start, end + 1 - start);
}

FileWriteException WriteFailure(const std::string& file, std::string detail) {
  FileWriteException e = MakeFileWriteException(file);
  e.detail = std::move(detail);
  return e;
}

// The system's reason for the last failure, without its line end.
std::string SystemReason() {
  std::string text = platform::ErrorText(platform::LastError());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Copies the file at from over the existing file at to; false when either cannot be used
// (LastError says why).
bool CopyWholeFile(const std::string& from, const std::string& to) {
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(from);
  if (in == nullptr) return false;
  std::FILE* out = platform::OpenFile(to, "wb");
  if (out == nullptr) return false;
  char buffer[1 << 16];
  long count;
  bool written = true;
  while (written && (count = in->Read(buffer, sizeof buffer)) > 0) {
    written = std::fwrite(buffer, 1, static_cast<size_t>(count), out) == static_cast<size_t>(count);
  }
  written = written && count == 0;
  return std::fclose(out) == 0 && written;
}

// A new private folder for a tool's temporary files, removed with what the tool left there.
struct ToolTempFolder {
  std::string path;  // with a trailing separator

  explicit ToolTempFolder(const std::string& parent) {
    std::string made = platform::MakePrivateFolder(parent, "tool-");
    if (made.empty()) throw WriteFailure(parent, SystemReason());
    path = made + platform::kPathSeparator;
  }
  ToolTempFolder(const ToolTempFolder&) = delete;
  ToolTempFolder& operator=(const ToolTempFolder&) = delete;
  ~ToolTempFolder() { platform::RemoveFolderTree(path); }
};

}  // namespace

std::string Project::OutputPath(const std::string& name) const {
  std::string path = platform::FullPath(ResolvePath(name));
  if (!platform::IsFullPath(path)) {
    // The current folder cannot be read back (deeper than the system can name, or removed): the
    // output's place would depend on which folder a tool happens to run in.
    platform::CurrentFolder();
    throw WriteFailure(name, "The current folder cannot be determined: " + SystemReason());
  }
  return path;
}

void Project::CompileAndLink(const std::string& toolchainName, const std::string& scriptFile,
                             const std::string& objectFile, const std::string& targetFile,
                             const LauncherPieces& pieces, bool bundled) const {
  // Copies: the caller may pass fields of this project or texts it changes meanwhile.
  const std::string toolchain = toolchainName;
  const std::string script = scriptFile;
  const std::string object = objectFile;
  const std::string target = OutputPath(targetFile);

  TraceFile trace;

  const std::string windres = ToolPath(toolchain, "windres.exe");
  RequireTool(windres);

  // The workspace is the script's folder; the object file goes there too, and the script names
  // its inputs by bare names there. The preprocessor is the toolchain's pass-through, named by its
  // full path; with --use-temp-file the resource compiler starts it as a program of its own
  // (otherwise it hands the command to a shell, which on Windows expands %NAME% in the path) and
  // reads its output from a temporary file.
  const std::string workspace = script.substr(0, platform::FileNameStart(script));
  std::string command = "windres.exe " +
                        QuoteArgument("--preprocessor=" + ToolPath(toolchain, "cpp.exe")) +
                        " --use-temp-file ";
  // The script holds narrow texts as they are; the resource compiler must read them in the code
  // page they are in. Hosts whose narrow texts are UTF-8 say so; the system's ANSI code page is
  // the resource compiler's own default everywhere else.
  if (platform::NarrowCodePage() == 65001) command += "--codepage=65001 ";
  command += QuoteArgument(script.substr(workspace.size())) + " " +
             QuoteArgument(object.substr(platform::FileNameStart(object)));
  std::string output;
  int32_t result;
  {
    // The resource compiler leaves empty files behind in its temporary folder, so it gets a
    // folder of its own in the workspace, removed once it has run.
    ToolTempFolder temporaryFiles(platform::FullPath(workspace));
    platform::ChildTempFolder childTemp(temporaryFiles.path);
    result = RunTool(windres.c_str(), command, workspace.c_str(), output);
  }
  trace.WriteRun(windres.c_str(), command, output);
  if (result != 0) {
    // Name the user's file that the resource compiler could not use, when it names its copy;
    // otherwise the launcher that could not be made.
    std::string detail = LastLines(output, kToolOutputLines);
    for (const ScriptInput& input : ScriptInputs()) {
      if (output.find(input.stagedName) != std::string::npos) {
        FileReadException e = MakeFileReadException(input.path);
        // The resource compiler names its copy; the user knows the file by its own path.
        std::string copy = "`", named = "`";
        copy.append(input.stagedName).push_back('\'');
        named.append(input.path).push_back('\'');
        for (size_t at = detail.find(copy); at != std::string::npos; at = detail.find(copy, at)) {
          detail.replace(at, copy.size(), named);
          at += named.size();
        }
        e.detail = detail;
        throw e;
      }
    }
    throw WriteFailure(target, detail);
  }

  const std::string ld = ToolPath(toolchain, "ld.exe");
  RequireTool(ld);
  output.clear();

  // A unique name in the target's own folder, so that the final rename is one step.
  TemporaryFile linked(
      platform::MakeUniqueFile(target.substr(0, platform::FileNameStart(target)), ".ostrel-"));
  if (linked.Path().empty()) throw WriteFailure(target, SystemReason());

  const bool windowed = ApplicationType != 0;
  // The linker opens its output through the narrow (on Windows ANSI) interfaces, which cannot
  // name every folder: it links into the workspace under an ASCII name, and the launcher is then
  // copied to the unique name beside the target.
  const std::string image = platform::FullPath(workspace + "launcher.exe");
  std::vector<std::string> args =
      LinkArguments(LinkRequest{.toolFolder = ToolPath(toolchain, ""),
                                .output = image,
                                .objects = {platform::FullPath(object)},
                                .entry = windowed ? LinkEntry::Windowed : LinkEntry::Console,
                                .bundle = bundled,
                                .pieces = pieces});
  // The linker's start-up code takes the first word as its own name: given its name first, it
  // names itself so in its messages and takes "-Bstatic" as the option it is. The trace shows the
  // arguments as the linker reads them back.
  args.insert(args.begin(), "ld.exe");
  const std::string link = platform::JoinCommandLine(args);
  result = RunTool(ld.c_str(), link, nullptr, output);
  trace.WriteRun(ld.c_str(), link.substr(link.find(' ') + 1), output);
  if (result != 0) throw WriteFailure(target, LastLines(output, kToolOutputLines));

  // Stopped after the link: the previous launcher stays.
  if (int signal = platform::InterruptSignal()) throw RunInterrupted{signal};
  const bool copied = CopyWholeFile(image, linked.Path());
  platform::DeleteFile(image);
  if (!copied || !platform::MarkExecutable(linked.Path()) ||
      !platform::ReplaceFile(linked.Path(), target)) {
    throw WriteFailure(target, SystemReason());
  }
  linked.Release();
}
