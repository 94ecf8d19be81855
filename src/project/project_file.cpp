/*
 * Turns a TOML project file, or a JAR path alone, into BuildSettings and merges those into a
 * Project that already holds the JAR's manifest data. LoadProjectFile reads and parses the file,
 * lets ReadProjectKeys fill the settings and ends with CheckTargets, which tests the rules that
 * span several keys. ApplyBuildSettings then builds the final Project, rebasing the manifest's
 * class path from the JAR's folder to the launchers' folder. Faults in the file or the settings
 * are thrown as ProjectFileError.
 */
#include "project/project_file.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "input/manifest_options.h"
#include "input/runtime_bundle.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "project/project_keys.h"
#include "project/setting_text.h"
#include "project/target_name.h"

// The position is the message number less one, as MessageNumber counts it, so the order must match
// the default message texts.
const std::array<const char*, MessageSet::kCount> kMessageNames = {
    "already_running",
    "file_access",
    "file_write",
    "no_java",
    "load_jvm",
    "no_jni",
    "create_jvm",
    "attach_thread",
    "class_not_found",
    "method_not_found",
    "instantiate",
    "string_arg",
    "invoke",
    "service_installed",
    "service_uninstalled",
    "service_exists",
    "service_started",
    "service_stopped",
    "service_start_failed",
    "service_timeout",
    "service_only",
};

namespace {

// Drops the file name and the separator before it. A one-character folder is kept whole, so
// "/app.jar" gives "/" and not an empty text.
std::string FolderOf(const std::string& fullPath) {
  size_t start = platform::FileNameStart(fullPath);
  if (start <= 1) return fullPath.substr(0, start);
  return fullPath.substr(0, start - 1);
}

std::string JoinList(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += separator;
    text += items[i];
  }
  return text;
}

// The manifest's class path, whose items are relative to the JAR's folder, as items relative to
// the launcher's folder: each relative item behind `jarFolder`, as JarFolderFromLauncher gives
// it. Absolute and blank items stay as they are.
std::string RebaseClassPath(const std::string& list, const std::string& jarFolder) {
  // "." means the JAR lies in the launchers' folder, where its relative items already hold.
  if (jarFolder == "." || list.empty()) return list;
  std::vector<std::string> items = Project::SplitList(list);
  for (std::string& item : items) {
    // The ";" is left out only for the tests below, so that an item of just ";" counts as blank;
    // the item keeps it. With the folder "../lib", "a.jar;|b.jar" becomes
    // "../lib/a.jar;|../lib/b.jar".
    bool ended = !item.empty() && item.back() == ';';
    std::string path = item.substr(0, item.size() - (ended ? 1 : 0));
    bool absolute =
        !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
    if (path.find_first_not_of(' ') == std::string::npos || absolute) continue;
    item = jarFolder + "/" + item;
  }
  return Project::MakeList(items);
}

}  // namespace

std::string JarFolderFromLauncher(const BuildSettings& settings) {
  namespace fs = std::filesystem;
  fs::path jarFolder(platform::FullPath(FolderOf(settings.jarPath)));
  fs::path relative = jarFolder.lexically_relative(platform::FullPath(settings.outputDir));
  // The relative path is empty when none exists, as between two drives, and the JAR's full folder
  // is used instead. A JAR in /work/lib with launchers in /work/out gives "../lib"; the same
  // folder gives ".", which RebaseClassPath tests for.
  std::string folder = (relative.empty() ? jarFolder : relative).generic_string();
  // Named only when it can be shown as it is.
  const std::string named = "app.jar: the JAR's folder as the launcher reaches it";
  const std::string advice = ": move the JAR or the launchers, or set app.class_path";
  std::string fault = SettingTextFault(folder, TextKind::Plain);
  if (!fault.empty()) throw ProjectFileError(named + " " + fault + advice);
  if (folder.find(';') != std::string::npos) {
    throw ProjectFileError(named + ", " + folder +
                           ", holds \";\", which separates the launcher's class-path items" +
                           advice);
  }
  return folder;
}

namespace {

// The launchers' class path: the manifest's (the JAR and its Class-Path, as ReadJarManifest
// listed them), reached from the launchers' folder, unless the settings replace it; then the
// items the settings add. A class-path list ends each item but the last with ";" (the manifest's
// last item has none).
std::string ClassPathOf(const BuildSettings& settings, const std::string& manifestClasspath) {
  // JarFolderFromLauncher runs only when the manifest's class path is used. It can throw, and its
  // message advises setting app.class_path, which works because that skips the call.
  std::string classpath = settings.classPath || manifestClasspath.empty()
                              ? std::string()
                              : RebaseClassPath(manifestClasspath, JarFolderFromLauncher(settings));
  // Closes the previous item before adding one: "a.jar;|b.jar" with "c.jar" added becomes
  // "a.jar;|b.jar;|c.jar". An item already ended by ";" gets no second one.
  auto add = [&classpath](const std::string& item) {
    if (!classpath.empty() && classpath.back() != '|') {
      if (classpath.back() != ';') classpath += ';';
      classpath += '|';
    }
    classpath += Project::QuoteListItem(item);
  };
  // A class path that is set but empty still replaces the manifest's, leaving only the added
  // items.
  if (settings.classPath) {
    for (const std::string& item : *settings.classPath) add(item);
  }
  for (const std::string& item : settings.addClassPath) add(item);
  return classpath;
}

}  // namespace

BuildSettings DefaultBuildSettings(const std::string& jarPath) {
  BuildSettings settings;
  settings.jarPath = platform::FullPath(jarPath);
  settings.outputDir = FolderOf(settings.jarPath);
  return settings;
}

// An empty result means that this launcher is not built; ApplyBuildSettings stores it in the
// project as it is.
std::string TargetPath(const BuildSettings& settings, bool x64) {
  if (x64 ? !settings.build64 : !settings.build32) return std::string();
  std::string name = x64 ? settings.exe64Name : settings.exeName;
  if (name.empty()) name = TargetExeName(settings.jarPath, x64 ? "-x64" : "");
  std::string folder = settings.outputDir;
  if (!folder.empty() && folder.back() != platform::kPathSeparator) {
    folder += platform::kPathSeparator;
  }
  return folder + name;
}

// Parts not written stay 0, so "1.2" gives 1, 2, 0, 0. The thrown texts have no subject: the
// caller has to put the name of the setting in front.
std::array<int32_t, 4> ParseFileVersion(const std::string& text) {
  std::array<int32_t, 4> parts{0, 0, 0, 0};
  size_t count = 0;
  size_t i = 0;
  if (text.empty()) throw ProjectFileError("is empty; write a version such as \"1.2.3.4\"");
  while (true) {
    if (count == parts.size()) throw ProjectFileError("has more than four parts");
    size_t start = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      // Tested after each digit, so the value never passes 655,359 and a long row of digits cannot
      // overflow it.
      if (value > 65535) throw ProjectFileError("has a part above 65535");
      ++i;
    }
    if (i == start) {
      throw ProjectFileError("is not a version of one to four numbers such as \"1.2.3.4\"");
    }
    parts[count++] = static_cast<int32_t>(value);
    if (i == text.size()) break;
    if (text[i] != '.') {
      throw ProjectFileError("is not a version of one to four numbers such as \"1.2.3.4\"");
    }
    ++i;
    // Catches a trailing dot here, so that "1.2.3.4." is reported as malformed and not as having
    // more than four parts.
    if (i == text.size()) {
      throw ProjectFileError("is not a version of one to four numbers such as \"1.2.3.4\"");
    }
  }
  return parts;
}

uint32_t LocaleOfTag(const std::string& tag) {
  std::string posix = tag;
  for (char& c : posix) {
    if (c == '-') c = '_';
  }
  return platform::LcidOfLanguageTag(posix);
}

// Accepts a message's number or its name and returns 0 for neither. Numbers have no leading zero:
// "7" gives 7, while "07" and "22" give 0. The limit of two digits keeps std::stoi within its
// range.
int MessageNumber(const std::string& key) {
  if (!key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos) {
    int number = std::stoi(key);
    return number >= 1 && number <= MessageSet::kCount && key[0] != '0' ? number : 0;
  }
  for (size_t i = 0; i < kMessageNames.size(); ++i) {
    if (key == kMessageNames[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

BuildSettings LoadProjectFile(const std::string& path) {
  std::string fullPath = platform::FullPath(path);
  if (platform::Classify(fullPath) != platform::PathKind::File) {
    throw ProjectFileError(path + ": the project file does not exist or is not a file.");
  }
  // A pipe or a device would be read as whatever it gives, or wait for ever.
  if (!platform::IsRegularFile(fullPath)) {
    throw ProjectFileError(path + ": the project file is not a regular file (a pipe or a device).");
  }
  std::string text;
  {
    std::unique_ptr<platform::InputFile> input = platform::InputFile::Open(fullPath);
    if (!input) throw ProjectFileError(path + ": the project file cannot be read.");
    char block[16384];
    long got = 0;
    while ((got = input->Read(block, sizeof block)) > 0)
      text.append(block, static_cast<size_t>(got));
    // A negative count is a failed read, so a text read only in part is never parsed.
    if (got < 0) throw ProjectFileError(path + ": the project file cannot be read.");
  }

  toml::table root;
  try {
    root = toml::parse(text, path);
  } catch (const toml::parse_error& error) {
    throw ProjectFileError(path + ":" + std::to_string(error.source().begin.line) + ": " +
                           std::string(error.description()));
  }

  BuildSettings settings;
  settings.project.ProjectFile = fullPath;
  // Set before the keys are read, so the project file's folder stands when no key names another.
  settings.outputDir = FolderOf(fullPath);
  ReadProjectKeys(root, path, true, FolderOf(fullPath), settings);
  if (settings.jarPath.empty())
    throw ProjectFileError(path + ":1: app.jar: is required: name the executable JAR");
  CheckTargets(settings, path);
  return settings;
}

// Needs the complete settings, since each rule here compares keys that may come in any order in
// the file. The origin begins each message.
void CheckTargets(const BuildSettings& settings, const std::string& origin) {
  if (!settings.build32 && !settings.build64) {
    throw ProjectFileError(
        origin + ": output.x86 and output.x64 are both false: no launcher would be built");
  }
  const Project& p = settings.project;
  if (!p.BundleRuntime.empty() && !settings.build32) {
    throw ProjectFileError(origin +
                           ": runtime.bundle: names a runtime for the 32-bit launcher, which is "
                           "not built (a 64-bit runtime goes in runtime.bundle64)");
  }
  if (!p.BundleRuntime64.empty() && !settings.build64) {
    throw ProjectFileError(origin +
                           ": runtime.bundle64: names a runtime for the 64-bit launcher, which "
                           "is not built (output.x64 = true or --x64 builds it)");
  }
  if (p.BundleMode == 1 && !p.BundleRuntime.empty() && !p.BundleRuntime64.empty()) {
    throw ProjectFileError(
        origin +
        ": runtime.mode: \"beside\" puts one runtime into the runtime folder "
        "beside the launchers; set runtime.bundle or runtime.bundle64, not both");
  }
  // The lowest version is a key of its own, so it is checked once both are read.
  for (const auto& [folder, x64, key] : {std::tuple{p.BundleRuntime, false, "runtime.bundle"},
                                         std::tuple{p.BundleRuntime64, true, "runtime.bundle64"}}) {
    if (folder.empty()) continue;
    std::string problem = BundledRuntimeProblem(folder, x64, p.JvmMinVer);
    if (!problem.empty())
      throw ProjectFileError(origin + ": " + key + ": " + folder + " " + problem);
  }
}

// Expects a project into which the JAR's manifest has been read: ReadJarManifest resets the
// project, so running it afterwards would discard what is applied here. Returns notes for the
// user, none when the manifest asks for no JVM options.
std::vector<std::string> ApplyBuildSettings(const BuildSettings& settings, Project& project) {
  std::vector<std::string> notes;
  // One pass: every launcher setting is the settings' own, but for what the JAR's manifest gave
  // the project (its text, the JAR, the main class and the class path), which the settings
  // replace or add to only where they say so. A fault leaves the project as it was.
  std::string classpath = ClassPathOf(settings, project.Classpath);
  Project applied = settings.project;
  applied.Manifest = std::move(project.Manifest);
  applied.JarPath = std::move(project.JarPath);
  applied.AppClass = settings.mainClass.value_or(std::move(project.AppClass));
  applied.Classpath = std::move(classpath);
  // Giving any version key switches the version resource on, unless the settings chose that
  // explicitly.
  if (settings.versionKeysGiven && !settings.includeVersionGiven) applied.IncludeVersion = 1;
  applied.TargetExe = TargetPath(settings, false);
  applied.TargetExe64 = TargetPath(settings, true);
  project = std::move(applied);

  // The launcher gives them (Project::ConfigEntries) only to the runtimes that honour them.
  const ManifestOptions& fromManifest = project.Manifest.options;
  if (!fromManifest.Empty()) {
    notes.push_back("The JAR's manifest adds the JVM options " +
                    JoinList(fromManifest.JvmOptions(), " ") +
                    ", each given only to a Java version that honours it, as java -jar does.");
  }
  return notes;
}
