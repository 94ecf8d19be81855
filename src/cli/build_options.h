// The options of "ostrelc build" and how they turn into build settings: the project file or the
// JAR first, then every flag on top of it, each through the same checks as a project-file key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "project/project_file.h"

namespace CLI {
class App;
}

struct BuildOptions {
  std::string input;  // a project file (.toml) or an executable JAR
  std::string icon;
  bool console = false;
  std::string service;
  std::string serviceStop;  // CLASS.METHOD
  std::optional<int64_t> serviceStopTimeout;
  std::optional<int64_t> serviceRestartDelay;
  std::optional<int64_t> serviceRestarts;
  bool serviceOnly = false;
  bool x64 = false;
  bool x86Only = false;
  bool x64Only = false;
  std::vector<std::string> jvmOptions;
  std::string minJava;
  std::string jvmDll;
  std::vector<std::string> embed;
  std::string splash;
  bool noJarSplash = false;
  std::vector<std::string> versionInfo;  // KEY=VALUE
  std::string manifest;
  std::string outputDir;
  std::string singleInstance;    // off, message or front
  std::string downloadPage;      // https address
  std::string classDataSharing;  // auto or off
  std::string bundleRuntime;     // runtime.bundle
  std::string bundleRuntime64;   // runtime.bundle64
  std::string runtimeMode;       // inside or beside
  bool runtimeFallback = false;
  bool printConfig = false;
  std::string sign;              // PKCS#12 file
  std::string signPasswordFile;  // file holding the password
  std::string timestampUrl;
};

/// Registers the options on the build command.
void AddBuildOptions(CLI::App& command, BuildOptions& options);

/// True when the input names a project file rather than a JAR: its name ends in ".toml", in any
/// case.
bool IsProjectFileName(const std::string& input);

/// The settings of the project file or the JAR, with the flags applied. Throws ProjectFileError
/// for a bad project file or a bad flag value.
BuildSettings ResolveBuildSettings(const BuildOptions& options);
