// ostrelc init: writes a project file for a JAR, beside it, with every key the file may hold.
#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/printable.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "project/project_keys.h"
#include "project/target_name.h"
#include "run/generation_run.h"
#include "run/report_failure.h"

namespace {

// The project file's name: the JAR's path with its extension replaced by ".ostrel.toml".
std::string ProjectFileNameOf(const std::string& jarPath) {
  return WithoutExtension(jarPath) + ".ostrel.toml";
}

}  // namespace

int RunInit(const std::string& jarArgument) {
  std::string jarPath = platform::FullPath(jarArgument);
  std::string target = ProjectFileNameOf(jarPath);
  if (platform::Classify(target) != platform::PathKind::Missing) {
    std::fprintf(stderr, "%s already exists; init does not overwrite it.\n",
                 Printable(target).c_str());
    return kExitRefused;
  }
  bool executable = false;
  try {
    executable = CurrentProject.ReadJarManifest(jarPath);
  } catch (const InputRefused& failure) {
    ReportFailure(failure, nullptr);
    return kExitRefused;
  } catch (const CppException& failure) {
    ReportFailure(failure, nullptr);
    return kExitFailed;
  }
  if (!executable) {
    std::fprintf(stderr, "%s\n", kNotExecutableText);
    return kExitFailed;
  }

  BuildSettings settings = DefaultBuildSettings(jarPath);
  std::string keys;
  try {
    keys = WriteProjectKeys(settings, CurrentProject, KeyStyle::Template);
  } catch (const ProjectFileError& error) {
    // A name that no project file can hold: the file would name another JAR, or none.
    std::fprintf(stderr, "%s: %s\n", Printable(jarPath).c_str(), error.what());
    return kExitRefused;
  }
  // The file's own name goes into a comment: shown so that no line break or control character
  // of it can end the comment and become a key.
  std::string text =
      CommentLines("Korvane Ostrel project file. Build with: ostrelc build " +
                   target.substr(platform::FileNameStart(target))) +
      "# Every key is shown with its default (main class and class path: the JAR's manifest);\n"
      "# remove the \"# \" before a key to set it. Paths are relative to this file's folder.\n\n" +
      keys;
  uint32_t error = platform::WriteNewFile(target, text);
  if (error == EEXIST) {
    std::fprintf(stderr, "%s already exists; init does not overwrite it.\n",
                 Printable(target).c_str());
    return kExitRefused;
  }
  if (error != 0) {
    std::fprintf(stderr, "%s cannot be written: %s\n", Printable(target).c_str(),
                 platform::ErrorText(error).c_str());
    return kExitFailed;
  }
  std::printf("Wrote %s\n", Printable(target).c_str());
  return kExitOk;
}
