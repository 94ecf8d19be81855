/*
 * Decides whether a build may start by gathering the files it reads into one list, testing each of
 * them, and then comparing the launcher paths with that list and with each other. The first
 * problem found ends the check and becomes the refusal, so a result names one problem at most. The
 * order matters: paths are compared only after every input has passed its own test.
 */
#include "run/input_check.h"

#include "input/embedded_jars.h"
#include "input/input_files.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/project.h"

namespace {

// The largest icon, certificate or password file read; none comes near it.
constexpr uint64_t kSmallFileLimit = 16 * 1024 * 1024;

// One file to test; problem returns an empty text when the file will do, otherwise the reason that
// goes into the refusal.
struct Input {
  std::string setting;
  std::string path;
  std::string (*problem)(const std::string& path) = nullptr;  // null: a regular file is enough
};

// An empty name stays empty, so it is not resolved into the path of a folder.
std::string FullPathOf(const Project& project, const std::string& name) {
  return name.empty() ? name : platform::FullPath(project.ResolvePath(name));
}

// "a (pathA) and b (pathB) name the same file" or, when the paths read the same, "a and b both
// name path".
std::string SameFileText(const NamedFile& a, const NamedFile& b) {
  if (a.path == b.path) return a.setting + " and " + b.setting + " both name " + a.path;
  return a.setting + " (" + a.path + ") and " + b.setting + " (" + b.path + ") name the same file";
}

}  // namespace

InputCheck CheckBuildFiles(const Project& project, const std::vector<NamedFile>& otherInputs) {
  InputCheck check;
  std::vector<Input> inputs;
  if (!project.ProjectFile.empty()) inputs.push_back({"the project file", project.ProjectFile});
  if (!project.JarPath.empty()) inputs.push_back({"app.jar", project.JarPath});
  if (!project.AppIcon.empty()) {
    inputs.push_back({"app.icon", FullPathOf(project, project.AppIcon)});
  }
  // Unlike the icon and the splash bitmap, the name is not tested for being empty here: an empty
  // one reaches ManifestFileProblem as an empty path.
  if (project.ManifestFileType == 4) {
    inputs.push_back(
        {"windows.manifest", FullPathOf(project, project.ManifestFile), &ManifestFileProblem});
  }
  if (!project.SplashScreenBitmap.empty()) {
    inputs.push_back({"splash.bitmap", FullPathOf(project, project.SplashScreenBitmap),
                      &SplashBitmapFileProblem});
  }
  if (!project.EmbeddedJars.empty()) {
    // A refusal here comes before the icon or any other listed file is tested, as those tests run
    // only once the list is complete.
    EmbeddedFiles embedded = CollectEmbeddedJars(project.EmbeddedJars);
    if (!embedded.refusal.empty()) {
      check.refusal = "embed.jars: " + embedded.refusal;
      return check;
    }
    // These notes stay in the result even if a later step refuses the build.
    for (const std::string& skipped : embedded.skipped)
      check.notes.push_back("Skipping " + skipped);
    for (const std::string& file : embedded.files) {
      inputs.push_back({"embed.jars", platform::FullPath(file), &JarFileProblem});
    }
  }
  for (const NamedFile& other : otherInputs) inputs.push_back({other.setting, other.path});

  // List order decides which of several bad files is reported.
  for (const Input& input : inputs) {
    std::string problem = input.problem != nullptr
                              ? input.problem(input.path)
                              : RegularFileProblem(input.path, kSmallFileLimit);
    if (!problem.empty()) {
      check.refusal = input.setting + ": " + input.path + ": " + problem + ".";
      return check;
    }
  }

  std::vector<NamedFile> outputs;
  if (!project.TargetExe.empty()) {
    outputs.push_back({"output.exe", FullPathOf(project, project.TargetExe)});
  }
  if (!project.TargetExe64.empty()) {
    outputs.push_back({"output.exe64", FullPathOf(project, project.TargetExe64)});
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    // With app.exe as both launcher and icon, the refusal starts "output.exe and app.icon both
    // name", followed by the path.
    for (const Input& input : inputs) {
      // The output is replaced, never written through a link of its name; the input is read
      // through its links.
      if (platform::SameFile(outputs[i].path, false, input.path, true)) {
        check.refusal = SameFileText(outputs[i], {input.setting, input.path}) +
                        ": the launcher would replace an input of its own build. Choose another "
                        "name for one of them.";
        return check;
      }
    }
    // Looking only at earlier outputs compares the pair once: nothing for i = 0, then output 0
    // against output 1.
    for (size_t j = 0; j < i; ++j) {
      if (platform::SameFile(outputs[j].path, false, outputs[i].path, false)) {
        check.refusal = SameFileText(outputs[j], outputs[i]) +
                        ": one launcher would replace the other. Choose another name for one of "
                        "them.";
        return check;
      }
    }
  }
  return check;
}
