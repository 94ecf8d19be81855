// The check every build passes before anything is built: each file it reads is what its setting
// says it is, no output is one of the inputs, and the two launchers are two files.
#pragma once

#include <string>
#include <vector>

class Project;

/// A file a build reads, and the setting or flag that names it ("embed.jars", "--sign").
struct NamedFile {
  std::string setting;
  std::string path;
};

struct InputCheck {
  /// Why the build must not start, one sentence naming the settings and the files; empty when
  /// it may start.
  std::string refusal;
  /// Lines for the build output: what a scanned folder holds that is not packed.
  std::vector<std::string> notes;
};

/// Checks the files the project's build reads: the project file, the JAR, the icon, the manifest
/// file, the splash bitmap, every embedded JAR (those below an embedded folder included) and
/// otherInputs; and the launchers it writes, against each of them and against each other.
/// Relative names are taken as Project::Generate takes them, against the current folder.
InputCheck CheckBuildFiles(const Project& project, const std::vector<NamedFile>& otherInputs);
