// Launchers against a real Windows Java runtime under wine: a jlinked 64-bit OpenJDK 11 that
// scripts/fetch-windows-java keeps in the machine's cache. Scenarios build launchers with the
// real generator from JARs that javac and jar make here, run them and the runtime's own
// java.exe on the same JAR, and compare what a user sees.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace windows_java {

namespace fs = std::filesystem;

/// The real runtime's home on this machine; empty, with the test failed and told how to fetch
/// it, when it is not there.
fs::path RuntimeHome();

/// The scenarios' own wine prefix.
fs::path Prefix();
/// The launchers' class-data folder in the prefix's %LOCALAPPDATA% (which wine sets itself): one
/// for every scenario, each launcher's files named after its own path.
fs::path ClassDataFolder();

/// The environment words every wine command of the scenarios starts with (its prefix, no
/// debug output, no debugger), ending in a blank.
std::string WineEnvironment();

/// The Windows form of a host path under wine's Z: drive.
std::string WinPath(const fs::path& path);

/// What a run left: its exit code, standard output and error, and the launcher's diagnostic log.
struct Result {
  int code = -1;
  std::string out, err, log;
  bool Logged(const std::string& line) const { return log.find(line + "\n") != std::string::npos; }
};

/// Prints a run's outputs, for the failure message of an assertion.
std::string Describe(const Result& result);

/// Whether `text` holds `part`.
inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

/// The project of a 64-bit console launcher app.exe for app.jar.
inline constexpr char kConsole64[] =
    "[app]\njar = \"app.jar\"\n[output]\nconsole = true\nx86 = false\nx64 = true\n"
    "exe64 = \"app.exe\"\n";

class RealJava : public ::testing::Test {
 protected:
  void SetUp() override;
  /// Says how many starts wine spoiled in this test, when it spoiled any (testing/wine_retry.h).
  void TearDown() override;

  /// Compiles `sources` ("demo/Main.java" -> text) for Java 11 and packs them with the JDK's jar
  /// tool and `manifest` (manifest lines) into `jar`, making its folders.
  void MakeJar(const fs::path& jar, const std::string& manifest,
               const std::map<std::string, std::string>& sources);

  /// Writes `project` as the project file (by default app_/app.ostrel.toml) and builds it with
  /// the real generator in the file's folder. Expects `expected_code`; returns what it printed.
  std::string Generate(const std::string& project, int expected_code = 0,
                       const fs::path& project_file = {});

  /// Runs a Windows program under wine, the loader chosen by the image's machine: each of `args`
  /// one argument, `env` as NAME=value words, `input` as standard input (none: /dev/null). The
  /// current folder is dir_. OSTREL_LAUNCHER_LOG names a log that Result::log holds afterwards.
  Result Start(const fs::path& exe, const std::vector<std::string>& args = {},
               const std::vector<std::string>& env = {}, const std::string& input = "");

  /// The runtime's own java.exe, the same way.
  Result Java(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
              const std::string& input = "");

  /// JAVA_HOME naming the real runtime, for `env`.
  static std::string JavaHomeEnv();

  /// Start runs programs under a terminal (script(1)): standard output then holds what the
  /// terminal showed, standard error included, and `input` is not given.
  bool terminal_ = false;
  /// Generate builds with class-data sharing off unless this is set: each first start of a new
  /// launcher would otherwise dump an archive of some 10 MB in the background, which only the
  /// class-data scenarios look at.
  bool class_data_sharing_ = false;
  fs::path dir_;  // the scenario's own folder, made empty
  fs::path app_;  // dir_ / "app folder", where the JAR and the launcher go

 private:
  int runs_ = 0;
  int wine_retries_ = 0;
};

}  // namespace windows_java
