// The resource script writer: one script carries everything the launcher runtime reads, then the
// toolchains turn it into the 32-bit and 64-bit launchers.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input/runtime_bundle.h"
#include "input/splash_image.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"
#include "script/script.h"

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

// The names of the script's inputs inside the workspace.
constexpr const char* kStagedIcon = "icon.ico";
constexpr const char* kStagedManifest = "manifest.xml";
constexpr const char* kStagedSplash = "splash.bmp";
constexpr const char* kStagedArchive = "jars.bin";
constexpr const char* kStagedMessages = "messages.bin";

// Copies a file into the workspace under the given name; false when the file cannot be read
// (LastError says why). A file that cannot be written there is a failure of the workspace.
bool CopyIntoWorkspace(const std::string& path, const std::string& workspace, const char* name) {
  std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(path);
  if (in == nullptr) return false;
  std::string contents;
  char buffer[1 << 16];
  long count;
  while ((count = in->Read(buffer, sizeof buffer)) > 0) contents.append(buffer, count);
  if (count < 0) return false;
  uint32_t error = platform::WriteNewFile(workspace + name, contents);
  if (error != 0) {
    FileWriteException e = MakeFileWriteException(workspace + name);
    e.detail = platform::ErrorText(error);
    throw e;
  }
  return true;
}

// Every input of the script is copied into the workspace under a name chosen here, and the
// script names the copy. So no path of the user, the installation or the environment appears in
// the script: the resource compiler, which runs in the workspace and opens its files through the
// narrow (on Windows ANSI) interfaces, sees short ASCII names only. An input of the project must be
// a regular file (a named pipe or a device would keep the copy waiting forever).
std::string StagedInput(const std::string& path, const std::string& workspace, const char* name) {
  // A file that is not there, or no regular file, is said in the failure's own words; a file that
  // is there but cannot be read gets the system's reason beneath them.
  if (!platform::IsRegularFile(path)) throw MakeFileReadException(path);
  if (!CopyIntoWorkspace(path, workspace, name)) {
    FileReadException e = MakeFileReadException(path);
    e.detail = platform::ErrorText(platform::LastError());
    throw e;
  }
  return RcString(name);
}

// A file of the installation's resource folder, staged the same way. It is not tested: when it
// is missing, the resource compiler fails on the name that the script holds.
std::string StagedResource(const char* file, const std::string& workspace) {
  std::string path = Project::ResourcePath(file);
  if (platform::IsRegularFile(path)) CopyIntoWorkspace(path, workspace, file);
  return RcString(file);
}

// A file of the project by its full path, made while the current folder is still the one a
// relative name is relative to.
std::string ProjectFilePath(const Project& project, const std::string& name) {
  if (name.empty()) return name;
  return platform::FullPath(project.ResolvePath(name));
}

}  // namespace

LauncherPieces Project::WriteScript(std::FILE* script, ConsoleInterface* console,
                                    const std::string& workspace) const {
  bool splashBitmap = false, embeddedJars = false;
  std::fprintf(script, "LANGUAGE 0,0\n");

  std::string icon;
  if (!AppIcon.empty()) {
    if (console != nullptr) console->Print("Processing icon ...");
    icon = ProjectFilePath(*this, AppIcon);
  } else {
    icon = ResourcePath("icon.ico");
  }
  std::fprintf(script, "1 ICON %s\n", StagedInput(icon, workspace, kStagedIcon).c_str());

  switch (ManifestFileType) {
    case 1:
      std::fprintf(script, "1 24 %s\n", StagedResource("style.xml", workspace).c_str());
      break;
    case 2:
      std::fprintf(script, "1 24 %s\n", StagedResource("admin.xml", workspace).c_str());
      break;
    case 3:
      std::fprintf(script, "1 24 %s\n", StagedResource("combine.xml", workspace).c_str());
      break;
    case 4:
      if (console != nullptr) console->Print("Processing custom manifest file ...");
      std::fprintf(
          script, "1 24 %s\n",
          StagedInput(ProjectFilePath(*this, ManifestFile), workspace, kStagedManifest).c_str());
      break;
    default:
      break;
  }

  if (!SplashScreenBitmap.empty()) {
    if (console != nullptr) console->Print("Processing splash screen ...");
    std::fprintf(
        script, "1 BITMAP DISCARDABLE %s\n",
        StagedInput(ProjectFilePath(*this, SplashScreenBitmap), workspace, kStagedSplash).c_str());
    splashBitmap = true;
  } else if (SplashScreenFromJar != 0 && !JarPath.empty()) {
    if (!Manifest.splashImage.empty()) {
      if (console != nullptr) console->Print("Processing splash screen ...");
      ConvertJarSplash(JarPath, Manifest.splashImage, workspace + kStagedSplash);
      std::fprintf(script, "1 BITMAP DISCARDABLE %s\n", RcString(kStagedSplash).c_str());
      splashBitmap = true;
    }
  }

  if (!EmbeddedJars.empty()) {
    // Packed straight into the workspace, which the caller removes whatever GenerateJars leaves.
    if (GenerateJars(workspace + kStagedArchive, console)) {
      std::fprintf(script, "1 RCDATA %s\n", RcString(kStagedArchive).c_str());
      embeddedJars = true;
      if (console != nullptr) {
        // The folder is the target machine's, so it is written with a Windows separator. Its
        // name depends on where the launcher lies there, which only the launcher knows.
        std::string folder = "<APP FOLDER>";
        if (ExtractJarsLocal != 0) {
          // 2, the default, and any value without a meaning of its own: the temporary folder.
          folder = ExtractJarsLocal == 1 ? "<APP FOLDER>\\" : "<TEMP FOLDER>\\";
          folder += "ostrel-<hash of the launcher's path>-<hash of that path and these files>";
        }
        console->Print("Note: Embedded JAR files will be extracted to %s on the target machine.",
                       folder.c_str());
      }
    }
  }

  if (!ServiceName.empty()) {
    std::fprintf(script, "1 MESSAGETABLE %s\n", StagedResource(kStagedMessages, workspace).c_str());
  }

  for (const char* line : kErrorDialog) std::fputs(line, script);
  WriteConfigTable(script);
  if (IncludeVersion != 0) WriteVersionInfo(script, console);
  WriteMessageTables(script);

  const std::vector<ConfigEntry> entries = ConfigEntries();
  auto configText = [&entries](int id) {
    for (const ConfigEntry& entry : entries) {
      if (entry.id == id) return entry.value;
    }
    return std::string();
  };
  return PiecesFor(configText, splashBitmap, embeddedJars);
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

  Workspace work;
  std::string scriptPath = work.folder + "launcher.rc";
  std::string objectPath = work.folder + "launcher.o";
  // Text mode: on Windows each line end becomes CR LF; here it stays LF, which the resource
  // compiler reads the same way.
  std::FILE* script = platform::OpenFile(scriptPath, "wt");
  if (script == nullptr) throw MakeFileWriteException(scriptPath);
  work.script = script;

  const LauncherPieces pieces = WriteScript(script, console, work.folder);

  // A script cut short by a full disk could still compile into a launcher that misses its
  // settings or messages, so a failed write is reported here, naming the script.
  bool written = std::ferror(script) == 0;
  work.script = nullptr;
  if (std::fclose(script) != 0 || !written) throw MakeFileWriteException(scriptPath);

  // The runtimes' files are checked before any launcher is linked, so that a name no launcher can
  // unpack leaves every launcher as it was.
  for (const auto& [runtime, key] : {std::pair{&BundleRuntime, "runtime.bundle"},
                                     std::pair{&BundleRuntime64, "runtime.bundle64"}}) {
    if (!runtime->empty()) CollectRuntimeFiles(*runtime, key);
  }

  // "beside": the runtime is copied first, under a name of its own, and takes its place only
  // once every launcher is built; a runtime folder already there is never written over.
  struct BesideCopy {
    std::string path;
    ~BesideCopy() {
      if (!path.empty()) platform::RemoveFolderTree(path);
    }
  } beside;
  std::string besideFolder;
  const bool x64Beside = BundleRuntime.empty();
  const std::string& besideRuntime = x64Beside ? BundleRuntime64 : BundleRuntime;
  if (BundleMode == 1 && !besideRuntime.empty()) {
    const std::string& target = x64Beside ? TargetExe64 : TargetExe;
    const std::string targetPath = OutputPath(target);
    besideFolder = targetPath.substr(0, platform::FileNameStart(targetPath));
    if (platform::Classify(besideFolder + "runtime") != platform::PathKind::Missing) {
      throw InputRefused("runtime.mode: " + besideFolder +
                         "runtime is there already, and the build never writes over it: remove "
                         "it first");
    }
    if (console != nullptr)
      console->Print("Copying the Java runtime %s ...", besideRuntime.c_str());
    beside.path =
        CopyRuntime(besideRuntime, x64Beside ? "runtime.bundle64" : "runtime.bundle", besideFolder);
  }

  for (const Output& output : outputs) {
    const bool x64 = std::string(output.toolchain) == "w64";
    const std::string& runtime = x64 ? BundleRuntime64 : BundleRuntime;
    if (BundleMode == 0 && !runtime.empty()) {
      // This launcher links a script of its own: the common one and the pack of its runtime as
      // raw-data resource 2.
      const std::string packName = std::string("runtime-") + output.toolchain + ".bin";
      if (console != nullptr) console->Print("Packing the Java runtime %s ...", runtime.c_str());
      RuntimePackSize size = PackRuntime(runtime, x64 ? "runtime.bundle64" : "runtime.bundle",
                                         BundleFallback != 0, work.folder + packName, work.folder);
      if (console != nullptr) {
        console->Print("Java runtime packed: %llu files, %llu bytes into %llu bytes.",
                       static_cast<unsigned long long>(size.files),
                       static_cast<unsigned long long>(size.unpacked),
                       static_cast<unsigned long long>(size.packed));
      }
      const std::string bundledScript = work.folder + "launcher-" + output.toolchain + ".rc";
      std::string text;
      std::unique_ptr<platform::InputFile> in = platform::InputFile::Open(scriptPath);
      char block[1 << 14];
      long got = 0;
      while (in != nullptr && (got = in->Read(block, sizeof block)) > 0) text.append(block, got);
      if (in == nullptr || got < 0) throw MakeFileReadException(scriptPath);
      in.reset();
      text += "2 RCDATA " + RcString(packName) + "\n";
      uint32_t error = platform::WriteNewFile(bundledScript, text);
      if (error != 0) {
        FileWriteException e = MakeFileWriteException(bundledScript);
        e.detail = platform::ErrorText(error);
        throw e;
      }
      CompileAndLink(output.toolchain, bundledScript, objectPath, output.path, pieces, true);
      platform::DeleteFile(work.folder + packName);
    } else {
      CompileAndLink(output.toolchain, scriptPath, objectPath, output.path, pieces);
    }
    if (console != nullptr) {
      console->Print("Korvane executable generated: %s", output.path.c_str());
    }
  }
  if (!beside.path.empty()) {
    PlaceRuntimeCopy(beside.path, besideFolder);
    beside.path.clear();
    if (console != nullptr) console->Print("Java runtime copied: %sruntime", besideFolder.c_str());
  }
}

std::vector<Project::ScriptInput> Project::ScriptInputs() const {
  std::vector<ScriptInput> inputs;
  const ScriptInput named[] = {
      {AppIcon, kStagedIcon},
      {ManifestFileType == 4 ? ManifestFile : std::string(), kStagedManifest},
      {SplashScreenBitmap, kStagedSplash},
  };
  for (const ScriptInput& input : named) {
    if (!input.path.empty())
      inputs.push_back({ProjectFilePath(*this, input.path), input.stagedName});
  }
  return inputs;
}
