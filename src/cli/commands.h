// The commands of ostrelc: each runs on its parsed options and returns the exit code it ends
// with. main.cpp gives them their command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct BuildOptions;

// The exit codes the commands share; each command's help says which it uses and when.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;   // the work failed, or the JAR cannot be used
inline constexpr int kExitRefused = 2;  // the command line or the input refused before any work

int RunInspect(const std::string& jarArgument);
int RunInit(const std::string& jarArgument);
/// signPassword: the value of OSTREL_SIGN_PASSWORD, already taken out of the environment; nothing
/// when the variable was not set (an empty value is the empty password).
int RunBuild(const BuildOptions& options, const std::optional<std::string>& signPassword);
/// The modules a JAR and its class path need, from the host JDK's jdeps, for jlink.
int RunModules(const std::string& jarArgument);

/// The linker's arguments for a launcher, for scripts; hidden from the help.
struct LinkArgumentsOptions {
  std::string toolchain;
  std::string output;
  std::vector<std::string> objects;
  std::string entry = "console";
  bool noRuntime = false;
  std::vector<std::string>
      pieces;  // the runtime's optional pieces: splash, service, instance, jars
};
int RunLinkArguments(const LinkArgumentsOptions& options);
