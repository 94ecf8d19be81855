// The resource script writer: one script carries everything the launcher runtime reads, then the
// toolchains turn it into the 32-bit and 64-bit launchers.
#include <cstdio>
#include <string>
#include <vector>

#include "input/manifest_options.h"
#include "input/splash_image.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"

namespace {

// The error dialog the launcher shows a failure in: message in control 1001, details in 1002.
constexpr const char* kErrorDialog[] = {
    "1 DIALOG DISCARDABLE 0,0,304,166\n",
    "STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L\n",
    "CAPTION \"Error\"\n",
    "FONT 8, \"MS Sans Serif\"\n",
    "BEGIN\n",
    "DEFPUSHBUTTON \"OK\",1,134,145,50,14\n",
    "ICON \"\",1000,7,7,32,32\n",
    "LTEXT \"\",1001,45,7,250,32,0x00000000L | 0x00000080L | 0x00000200L | 0x00008000L\n",
    "LTEXT \"Details:\",-1,7,43,24,8\n",
    "EDITTEXT 1002,7,55,290,85,0x0004L | 0x0800L | 0x00100000L | 0x00200000L\n",
    "END\n",
};

// The temporary files of one generation live in a private folder of their own, made for this run
// in the user's temporary folder: the script, the object file and the packed JAR files, under
// names chosen here. Whatever way Generate is left, the script is closed and the folder removed
// with everything in it.
struct Workspace {
  std::string folder;  // with a trailing separator
  std::FILE* script = nullptr;

  Workspace() {
    std::string temp = platform::TempFolder();
    std::string made = platform::MakePrivateFolder(platform::FullPath(temp), "ostrel-");
    if (made.empty()) {
      FileWriteException e = MakeFileWriteException(platform::FullPath(temp));
      e.detail = platform::ErrorText(platform::LastError());
      throw e;
    }
    folder = made + platform::kPathSeparator;
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() {
    if (script != nullptr) std::fclose(script);
    platform::RemoveFolderTree(folder);
  }
};

// A path as a script string. A double quote would end the string early and let the rest of the
// name be read as script statements; Windows never allows one in a file name, so such a path is
// refused as a file that cannot be read.
std::string ScriptPath(const std::string& path) {
  if (path.find('"') != std::string::npos) throw MakeFileReadException(path);
  return Project::QuoteRcPath(path);
}

// An input file of the project: it must exist as a regular file (a named pipe or a device would
// keep the resource compiler waiting forever), and is named in the script by its quoted path.
std::string ExistingScriptPath(const std::string& path) {
  std::string quoted = ScriptPath(path);
  if (!platform::IsRegularFile(path)) throw MakeFileReadException(path);
  return quoted;
}

// A file of the project as the script names it. The resource compiler runs in the toolchain
// folder, so a name relative to the current folder would be looked up in the wrong place there:
// every such name is made a full path while the current folder is still the one it is relative to.
std::string ProjectFilePath(const Project& project, const std::string& name) {
  if (name.empty()) return name;
  return platform::FullPath(project.ResolvePath(name));
}

}  // namespace

std::string Project::QuoteRcPath(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

void Project::WriteScript(std::FILE* script, ConsoleInterface* console,
                          std::string& archivePath) const {
  std::fprintf(script, "LANGUAGE 0,0\n");

  std::string icon;
  if (!AppIcon.empty()) {
    if (console != nullptr) console->Print("Processing icon ...");
    icon = ProjectFilePath(*this, AppIcon);
  } else {
    icon = ResourcePath("icon.ico");
  }
  std::fprintf(script, "1 ICON %s\n", ExistingScriptPath(icon).c_str());

  switch (ManifestFileType) {
    case 1:
      std::fprintf(script, "1 24 %s\n", ScriptPath(ResourcePath("style.xml")).c_str());
      break;
    case 2:
      std::fprintf(script, "1 24 %s\n", ScriptPath(ResourcePath("admin.xml")).c_str());
      break;
    case 3:
      std::fprintf(script, "1 24 %s\n", ScriptPath(ResourcePath("combine.xml")).c_str());
      break;
    case 4:
      if (console != nullptr) console->Print("Processing custom manifest file ...");
      std::fprintf(script, "1 24 %s\n",
                   ExistingScriptPath(ProjectFilePath(*this, ManifestFile)).c_str());
      break;
    default:
      break;
  }

  if (!SplashScreenBitmap.empty()) {
    if (console != nullptr) console->Print("Processing splash screen ...");
    std::fprintf(script, "1 BITMAP DISCARDABLE %s\n",
                 ExistingScriptPath(ProjectFilePath(*this, SplashScreenBitmap)).c_str());
  } else if (SplashScreenFromJar != 0 && !JarPath.empty()) {
    std::string entry = ManifestSplashImage(ManifestText);
    if (!entry.empty()) {
      if (console != nullptr) console->Print("Processing splash screen ...");
      if (archivePath.empty()) archivePath = MakeTempName();
      std::string bitmap = archivePath + ".bmp";
      std::string quoted = ScriptPath(bitmap);
      ConvertJarSplash(JarPath, entry, bitmap);
      std::fprintf(script, "1 BITMAP DISCARDABLE %s\n", quoted.c_str());
    }
  }

  if (!EmbeddedJars.empty()) {
    // The caller names the archive (in its workspace) and deletes it, whatever GenerateJars leaves.
    if (archivePath.empty()) archivePath = MakeTempName();
    std::string quoted = ScriptPath(archivePath);
    if (GenerateJars(archivePath, console)) {
      std::fprintf(script, "1 RCDATA %s\n", quoted.c_str());
      if (console != nullptr) {
        // The folder is the target machine's, so it is written with a Windows separator.
        std::string folder;
        if (ExtractJarsLocal == 0) {
          folder = "<APP FOLDER>";
        } else if (ExtractJarsLocal == 1) {
          folder = "<APP FOLDER>\\" + EncodeFolderName(AppClass);
        } else {
          // 2, the default, and any value without a meaning of its own.
          folder = "<TEMP FOLDER>\\" + EncodeFolderName(AppClass);
        }
        console->Print("Note: Embedded JAR files will be extracted to %s on the target machine.",
                       folder.c_str());
      }
    }
  }

  if (!ServiceName.empty()) {
    std::fprintf(script, "1 MESSAGETABLE %s\n", ScriptPath(ResourcePath("messages.bin")).c_str());
  }

  for (const char* line : kErrorDialog) std::fputs(line, script);
  WriteConfigTable(script);
  if (IncludeVersion != 0) WriteVersionInfo(script, console);
  WriteMessageTables(script);
}

void Project::Generate(ConsoleInterface* console) const {
  if (console != nullptr) console->Print("Generating executable ...");

  // Every output's full path, once: where a launcher lands never depends on the folder a tool
  // happens to run in.
  struct Output {
    const char* toolchain;
    std::string path;
  };
  std::vector<Output> outputs;
  if (!TargetExe.empty()) outputs.push_back({"w32", OutputPath(TargetExe)});
  if (!TargetExe64.empty()) outputs.push_back({"w64", OutputPath(TargetExe64)});
  RefuseInputsAsOutputs(outputs.size() > 0 ? outputs[0].path : std::string(),
                        outputs.size() > 1 ? outputs[1].path : std::string());

  Workspace work;
  std::string scriptPath = work.folder + "launcher.rc";
  std::string objectPath = work.folder + "launcher.o";
  std::string archivePath = work.folder + "jars.bin";
  // Text mode: on Windows each line end becomes CR LF; here it stays LF, which the resource
  // compiler reads the same way.
  std::FILE* script = std::fopen(scriptPath.c_str(), "w");
  if (script == nullptr) throw MakeFileWriteException(scriptPath);
  work.script = script;

  WriteScript(script, console, archivePath);

  // A script cut short by a full disk could still compile into a launcher that misses its
  // settings or messages, so a failed write is reported here, naming the script.
  bool written = std::ferror(script) == 0;
  work.script = nullptr;
  if (std::fclose(script) != 0 || !written) throw MakeFileWriteException(scriptPath);

  for (const Output& output : outputs) {
    CompileAndLink(output.toolchain, scriptPath, objectPath, output.path);
    if (console != nullptr) {
      console->Print("Korvane executable generated: %s", output.path.c_str());
    }
  }
}

std::vector<std::string> Project::InputFilePaths() const {
  std::vector<std::string> paths;
  for (const std::string& input :
       {AppIcon, ManifestFileType == 4 ? ManifestFile : std::string(), SplashScreenBitmap}) {
    if (!input.empty()) paths.push_back(ProjectFilePath(*this, input));
  }
  return paths;
}

void Project::RefuseInputsAsOutputs(const std::string& target, const std::string& target64) const {
  for (const std::string* output : {&target, &target64}) {
    if (output->empty()) continue;
    for (const std::string& input : InputFilePaths()) {
      if (platform::IsSameFile(*output, input)) throw InputAsOutputFailure(*output, input);
    }
  }
}

RuntimeException Project::InputAsOutputFailure(const std::string& output,
                                               const std::string& input) {
  return RuntimeException(
      "Unable to write to file: " + output + "\nIt is the input file " + input +
      ", which the launcher would replace. Choose another name for one of them.");
}
