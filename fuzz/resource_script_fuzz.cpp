// A project file through to the resource script, with the resource compiler's own reader as the
// oracle: whatever project file the loader accepts, its script must compile, and the compiled
// resources must be exactly those the project asks for, every text as the project holds it. A
// setting that could end its string and write script lines of its own shows up here as a script
// that does not compile, a resource too many or a text that differs.
//
// Each input runs the real resource compiler (x86_64-w64-mingw32-windres on PATH, with the
// installation's pass-through preprocessor), so inputs are kept small (-max_len).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "launcher_contract.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "project/project.h"
#include "project/project_file.h"
#include "project/setting_text.h"
#include "testing/resource_file.h"

namespace {

using testing_support::Resource;

constexpr int kIcon = 3, kDialog = 5, kStringTable = 6, kMessageTable = 11, kIconGroup = 14,
              kVersion = 16, kManifest = 24;

[[noreturn]] void Finding(const std::string& what, const std::string& script) {
  std::fprintf(stderr, "resource_script_fuzz: %s\n--- script ---\n%s\n", what.c_str(),
               script.c_str());
  std::abort();
}

// An icon of one 1x1 32-bit image: directory, one entry, the image's header, pixel and mask.
std::string TinyIcon() {
  const unsigned char bytes[] = {
      0,  0, 1, 0, 1, 0,                                                      // directory
      1,  1, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 22, 0, 0,  0,                    // entry
      40, 0, 0, 0, 1, 0, 0,  0, 2,  0, 0, 0, 1,  0, 32, 0, 0, 0, 0, 0, 0, 0,  // header
      0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0,  0, 0,  0, 0, 0, 0, 0,        // rest of it
      1,  2, 3, 4,                                                            // pixel
      0,  0, 0, 0};                                                           // mask
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

struct Setup {
  std::string folder;   // the project file's folder, with app.jar; trailing separator
  std::string windres;  // full path
  std::string preprocessor;

  Setup() {
    const char* temp = std::getenv("TMPDIR");
    folder = platform::MakePrivateFolder(temp != nullptr ? temp : "/tmp", "rc-fuzz-") + "/";
    platform::WriteNewFile(folder + "app.jar", "PK");
    std::string install = folder + "install/";
    std::filesystem::create_directories(install + "res");
    platform::WriteNewFile(install + "res/icon.ico", TinyIcon());
    for (const char* manifest : {"style.xml", "admin.xml", "combine.xml"}) {
      platform::WriteNewFile(install + "res/" + manifest, "<assembly/>\n");
    }
    platform::WriteNewFile(install + "res/messages.bin", std::string("\0\0\0\0", 4));
    platform::SetInstallFolderForTesting(install);
    windres = platform::FindProgram("x86_64-w64-mingw32-windres");
    preprocessor = OSTREL_CPP;
    if (windres.empty()) {
      std::fprintf(stderr, "resource_script_fuzz: x86_64-w64-mingw32-windres is not on PATH\n");
      std::exit(1);
    }
  }
  ~Setup() { platform::RemoveFolderTree(folder); }
};

// Runs the resource compiler on the script in the workspace; its output, and the exit code.
std::pair<int, std::string> Compile(const Setup& setup, const std::string& workspace) {
  std::unique_ptr<platform::ChildProcess> child = platform::ChildProcess::Start(
      setup.windres,
      {"windres", "--preprocessor=" + setup.preprocessor, "--use-temp-file", "--codepage=65001",
       "launcher.rc", "-O", "res", "-o", "launcher.res"},
      workspace);
  if (child == nullptr) {
    std::fprintf(stderr, "resource_script_fuzz: the resource compiler cannot be started\n");
    std::exit(1);
  }
  std::string output;
  char buffer[4096];
  while (true) {
    platform::ChildProcess::Wait state = child->WaitFor(1000);
    long got;
    while ((got = child->Read(buffer, sizeof buffer)) > 0) output.append(buffer, got);
    if (state == platform::ChildProcess::Wait::Exited) break;
    if (state == platform::ChildProcess::Wait::Failed) return {-1, output};
  }
  return {static_cast<int>(child->ExitCode()), output};
}

std::string ReadFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  std::string projectPath = setup.folder + "fuzz.toml";
  std::remove(projectPath.c_str());
  platform::WriteNewFile(projectPath, std::string(reinterpret_cast<const char*>(data), size));

  BuildSettings settings;
  try {
    settings = LoadProjectFile(projectPath);
  } catch (const ProjectFileError&) {
    return 0;  // refused at load: nothing reaches the script
  }
  // The project as a generation run has it: the JAR read (a main class and itself on the class
  // path), then the settings applied. Files of the user are left out: they are copied, never
  // written into the script, and reading whatever a path names is no business of this target.
  Project project = settings.project;
  project.AppClass = "app.Main";
  project.Classpath = "app.jar";
  ApplyBuildSettings(settings, project);
  project.AppIcon.clear();
  project.SplashScreenBitmap.clear();
  project.SplashScreenFromJar = 0;
  project.EmbeddedJars.clear();
  if (project.ManifestFileType == 4) project.ManifestFileType = 1;

  std::string workspace = platform::MakePrivateFolder(setup.folder, "ws-") + "/";
  std::string scriptPath = workspace + "launcher.rc";
  std::FILE* file = std::fopen(scriptPath.c_str(), "w");
  try {
    project.WriteScript(file, nullptr, workspace);
  } catch (...) {
    std::fclose(file);
    std::string script = ReadFile(scriptPath);
    platform::RemoveFolderTree(workspace);
    Finding("the script writer refused settings the loader accepted", script);
  }
  std::fclose(file);
  std::string script = ReadFile(scriptPath);
  // The resource compiler leaves an empty name file behind in its temporary folder for each run,
  // so that folder is the workspace, as in a generation run.
  auto [code, output] = [&] {
    platform::ChildTempFolder temp(workspace);
    return Compile(setup, workspace);
  }();
  std::string res = ReadFile(workspace + "launcher.res");
  platform::RemoveFolderTree(workspace);
  if (code != 0) Finding("the resource compiler refused the script: " + output, script);

  std::vector<Resource> resources;
  try {
    resources = testing_support::ResFileResources(res);
  } catch (const std::exception& e) {
    Finding(std::string("the compiled resources cannot be read: ") + e.what(), script);
  }

  // Exactly the resources the project asks for, by type, name and language.
  std::set<std::tuple<int, int, int>> expected = {
      {kIcon, 1, 0}, {kIconGroup, 1, 0}, {kDialog, 1, 0}};
  if (project.ManifestFileType >= 1 && project.ManifestFileType <= 3)
    expected.insert({kManifest, 1, 0});
  if (!project.ServiceName.empty()) expected.insert({kMessageTable, 1, 0});
  for (int block = CFG_FIRST / 16 + 1; block <= CFG_LAST / 16 + 1; ++block)
    expected.insert({kStringTable, block, 0});
  if (project.IncludeVersion != 0) expected.insert({kVersion, 1, project.VerLang & 0xFFFF});
  // One message table per language: a set the project names for a language wins over the
  // default set of the same language.
  std::map<int, const MessageSet*> messageSets;
  for (const MessageSet& set : project.MessageSets) {
    messageSets[static_cast<int>(set.Language & 0xFFFF)] = &set;
    for (int block = 1; block <= MessageSet::kCount / 16 + 1; ++block)
      expected.insert({kStringTable, block, static_cast<int>(set.Language & 0xFFFF)});
  }
  std::set<std::tuple<int, int, int>> found;
  for (const Resource& r : resources) {
    if (!found.insert({r.type, r.name, r.language}).second) Finding("a resource twice", script);
  }
  if (found != expected) Finding("resources other than the project asks for", script);

  // Every text as the project holds it.
  std::map<int, std::u16string> config = testing_support::StringTableTexts(resources, 0);
  std::map<int, std::u16string> wanted;
  for (const Project::ConfigEntry& entry : project.ConfigEntries()) {
    wanted[entry.id] = Utf16Of(entry.value.empty() ? CFG_EMPTY_MARKER : entry.value);
  }
  if (config != wanted) Finding("a configuration entry differs", script);
  for (const auto& [language, set] : messageSets) {
    std::map<int, std::u16string> texts =
        testing_support::StringTableTexts(resources, static_cast<uint16_t>(language));
    for (int n = 1; n <= MessageSet::kCount; ++n) {
      const std::u16string& own = set->Texts[static_cast<size_t>(n - 1)];
      std::u16string text =
          (own.empty() ? project.DefaultMessages.Texts[static_cast<size_t>(n - 1)] : own) + u'\0';
      if (texts[n] != text) Finding("message " + std::to_string(n) + " differs", script);
    }
  }
  if (project.IncludeVersion != 0) {
    std::map<std::u16string, std::u16string> wantedVersion;
    const std::pair<const char16_t*, const std::u16string*> named[] = {
        {u"CompanyName", &project.CompanyName},
        {u"FileDescription", &project.FileDescription},
        {u"FileVersion", &project.FileVersion},
        {u"InternalName", &project.InternalName},
        {u"LegalCopyright", &project.LegalCopyright},
        {u"LegalTrademarks", &project.LegalTrademarks},
        {u"ProductName", &project.ProductName},
        {u"ProductVersion", &project.ProductVersion},
        {u"Comments", &project.Comments}};
    for (const auto& [name, text] : named) {
      if (!text->empty()) wantedVersion[name] = *text;
    }
    for (const Resource& r : resources) {
      if (r.type == kVersion && testing_support::VersionTexts(r.data) != wantedVersion)
        Finding("a version text differs", script);
    }
  }
  return 0;
}
