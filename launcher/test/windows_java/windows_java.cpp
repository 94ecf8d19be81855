/*
 * Builds a scenario's JARs and launchers, runs Windows programs under wine through shell commands,
 * and gathers each run's exit code, output and log in a Result. SetUp comes first: it checks the
 * runtime and the wine prefix, then empties dir_ and makes app_, where Generate puts its project
 * file by default. Java and launcher runs both go through Start, so their results can be compared
 * directly. The wine prefix and the JARs kept under kWork are shared between scenarios; the other
 * files lie in a folder named after the test.
 */
#include "windows_java.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/wine_program.h"
#include "testing/wine_retry.h"

namespace windows_java {

using testing_support::ReadWholeFile;
using testing_support::Shell;
using testing_support::ShellQuote;
using testing_support::WriteWholeFile;

namespace {

const fs::path kWork = OSTREL_WORK_DIR;
const fs::path kPrefix = kWork / "wineprefix";

// The machine field of a PE image's header; 0 when the file is none.
unsigned ImageMachine(const fs::path& exe) {
  std::ifstream in(exe, std::ios::binary);
  unsigned char header[64] = {}, pe[6] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
  // The four bytes at 0x3c hold the offset of the PE signature, lowest byte first: 80 00 00 00
  // gives 0x80.
  unsigned offset = header[0x3c] | header[0x3d] << 8 | header[0x3e] << 16 | header[0x3f] << 24;
  if (!in.seekg(offset) || !in.read(reinterpret_cast<char*>(pe), sizeof pe)) return 0;
  if (pe[0] != 'P' || pe[1] != 'E' || pe[2] || pe[3]) return 0;
  // The machine follows the four signature bytes, again lowest byte first: 64 86 gives 0x8664.
  return pe[4] | pe[5] << 8;
}

// Whether `path` lies in `folder`.
bool IsInside(const fs::path& path, const fs::path& folder) {
  const std::string text = path.lexically_normal().string();
  // Joining with "" ends the folder in a separator, so that /a/bc does not count as inside /a/b.
  // An empty folder would give an empty prefix, which every path starts with; hence the check
  // below.
  const std::string prefix = (folder.lexically_normal() / "").string();
  return !folder.empty() && text.rfind(prefix, 0) == 0;
}

}  // namespace

fs::path Prefix() {
  return kPrefix;
}

fs::path ClassDataFolder() {
  for (const auto& user : fs::directory_iterator(kPrefix / "drive_c/users")) {
    if (user.path().filename() != "Public" && fs::exists(user.path() / "AppData/Local")) {
      return user.path() / "AppData/Local/Korvane Ostrel/cds";
    }
  }
  ADD_FAILURE() << "no user folder in " << kPrefix;
  return {};
}

std::string WineEnvironment() {
  // Start looks for the exact text WINEDEBUG=-all when it repeats a run with diagnostics, so a
  // change here needs one there.
  return "WINEPREFIX=" + ShellQuote(kPrefix.string()) + " WINEDEBUG=-all WINEDLLOVERRIDES='" +
         testing_support::kWineDllOverrides + "' LC_ALL=C.UTF-8 ";
}

fs::path RuntimeHome() {
  const fs::path home = OSTREL_WINDOWS_JAVA;
  if (fs::exists(home / "bin/server/jvm.dll") && fs::exists(home / "bin/java.exe")) return home;
  ADD_FAILURE() << "The Windows Java runtime is missing: " << home
                << "\nscripts/fetch-windows-java fetches it (npm pack "
                   "@bazel/bazel-win32_x64@2.1.0, npm from scripts/install-deps); make test runs "
                   "it before the tests.";
  return {};
}

std::string WinPath(const fs::path& path) {
  // The path must be absolute: /tmp/a becomes Z:\tmp\a.
  std::string s = "Z:" + path.string();
  for (char& c : s) c = c == '/' ? '\\' : c;
  return s;
}

std::string Describe(const Result& result) {
  return "exit code " + std::to_string(result.code) + "\n--- stdout\n" + result.out +
         "--- stderr\n" + result.err + "--- launcher log\n" + result.log;
}

void RealJava::SetUp() {
  // A fatal failure here makes GoogleTest skip the test's body, so scenarios can rely on the
  // runtime being there.
  ASSERT_FALSE(RuntimeHome().empty());
  ASSERT_TRUE(fs::exists(kPrefix / "system.reg"))
      << "the wine prefix " << kPrefix << " is made by the test windows_java_prefix";
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Names of parameterized tests hold slashes, which would nest folders: Programs/ThirdParty
  // becomes Programs_ThirdParty.
  for (char& c : name) c = (c == '/' ? '_' : c);
  dir_ = kWork / "scenarios" / name;
  fs::remove_all(dir_);
  app_ = dir_ / "app folder";
  fs::create_directories(app_);
  // Wine's session stays 30 s after its last program, so the next one finds it running.
  Shell(WineEnvironment() + "wineserver -p30 </dev/null >/dev/null 2>&1");
}

void RealJava::TearDown() {
  if (wine_retries_ > 0) {
    std::fprintf(stderr, "note: wine retries in this test: %d\n", wine_retries_);
    RecordProperty("wine_retries", wine_retries_);
  }
}

// -J hands an option to the virtual machine that the tool itself runs in; it does not affect the
// classes compiled. This is a literal so that it joins its neighbours in the commands below.
#define QUICK_VM_OPTIONS "-J-XX:TieredStopAtLevel=1 -J-XX:+UseSerialGC"

void RealJava::MakeJar(const fs::path& jar, const std::string& manifest,
                       const std::map<std::string, std::string>& sources) {
  // Rows of a table build the same JAR: it is made once per build folder, kept by a hash of its
  // manifest and sources, and copied. javac alone takes seconds.
  std::string key = manifest;
  // The zero bytes keep names and texts apart, so that "ab" with "c" and "a" with "bc" give
  // different keys. The map's sorted order makes the key independent of the order in which sources
  // were listed.
  for (const auto& [name, text] : sources) key += '\0' + name + '\0' + text;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(key));
  fs::path kept = kWork / "jars" / (std::string(hex) + ".jar");
  fs::create_directories(jar.parent_path());
  // The JAR's own name is not in the key, so equal contents are reused under any name.
  if (fs::exists(kept)) {
    fs::copy_file(kept, jar, fs::copy_options::overwrite_existing);
    return;
  }
  fs::path source_dir = dir_ / ("src-" + jar.stem().string());
  fs::path classes = dir_ / ("classes-" + jar.stem().string());
  fs::remove_all(source_dir), fs::remove_all(classes);
  std::string files;
  for (const auto& [name, text] : sources) {
    WriteWholeFile((source_dir / name).string(), text);
    files += " " + ShellQuote((source_dir / name).string());
  }
  fs::create_directories(classes);
  fs::path log = dir_ / "javac.txt";
  // javac and jar are short-lived virtual machines: the quick compiler alone and one collector
  // thread save them a third of their processor time.
  ASSERT_EQ(Shell(OSTREL_JAVAC " " QUICK_VM_OPTIONS " --release 11 -encoding UTF-8 -d " +
                  ShellQuote(classes.string()) + files + " >" + ShellQuote(log.string()) + " 2>&1"),
            0)
      << ReadWholeFile(log.string());
  fs::path manifest_file = dir_ / ("manifest-" + jar.stem().string() + ".txt");
  WriteWholeFile(manifest_file.string(), manifest);
  fs::remove(jar);
  ASSERT_EQ(Shell(OSTREL_JAR " " QUICK_VM_OPTIONS " --create --file " + ShellQuote(jar.string()) +
                  " --manifest " + ShellQuote(manifest_file.string()) + " -C " +
                  ShellQuote(classes.string()) + " . >" + ShellQuote(log.string()) + " 2>&1"),
            0)
      << ReadWholeFile(log.string());
  // Scenarios run side by side: the copy is renamed into place whole.
  fs::create_directories(kept.parent_path());
  // The process id gives each process its own partial file, and the rename stays within one
  // folder. When two build the same JAR at once, the later rename replaces the earlier file with
  // one made from the same sources. A failed javac or jar has returned before this, so nothing of
  // it is kept.
  fs::path partial = kept;
  partial += "." + std::to_string(getpid());
  fs::copy_file(jar, partial, fs::copy_options::overwrite_existing);
  fs::rename(partial, kept);
}

std::string RealJava::Generate(const std::string& project, int expected_code,
                               const fs::path& project_file) {
  fs::path file = project_file.empty() ? app_ / "app.ostrel.toml" : project_file;
  WriteWholeFile(file.string(), project);
  fs::path log = dir_ / "ostrelc.txt";
  int code = Shell("cd " + ShellQuote(file.parent_path().string()) +
                   " && " OSTREL_OSTRELC " build " + ShellQuote(file.filename().string()) +
                   (class_data_sharing_ ? "" : " --class-data-sharing off") + " >" +
                   ShellQuote(log.string()) + " 2>&1");
  std::string printed = ReadWholeFile(log.string());
  // An ASSERT cannot be used in a function that returns a value, so the test goes on after a wrong
  // exit code.
  EXPECT_EQ(code, expected_code) << printed;
  return printed;
}

Result RealJava::Start(const fs::path& exe, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& input) {
  // Each run in a test gets its own number, from 1, so a launcher's files do not overwrite those
  // of the Java run before it.
  const std::string run = std::to_string(++runs_);
  fs::path log = dir_ / ("run" + run + ".log"), out = dir_ / ("run" + run + ".out");
  fs::path err = dir_ / ("run" + run + ".err"), in = dir_ / ("run" + run + ".in");
  std::string stdin_path = "/dev/null";
  if (!input.empty()) {
    WriteWholeFile(in.string(), input);
    stdin_path = in.string();
  }
  unsigned machine = ImageMachine(exe);
  EXPECT_TRUE(machine == 0x8664 || machine == 0x14c) << exe << " is no Windows program";
  // A file that is no PE image has failed the check above but is still started, with the 64-bit
  // loader.
  std::string loader = machine == 0x14c ? OSTREL_WINE32 : OSTREL_WINE64;
  std::string command = "cd " + ShellQuote(dir_.string()) + " && " + WineEnvironment() +
                        "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log));
  for (const auto& word : env) {
    // Only the first "=" splits the word, and only the value is quoted: A=b=c becomes A='b=c'.
    // These words follow wine's own, so one of the same name wins.
    size_t equals = word.find('=');
    EXPECT_NE(equals, std::string::npos) << word;
    command += " " + word.substr(0, equals) + "=" + ShellQuote(word.substr(equals + 1));
  }
  command += " " + loader + " " + ShellQuote(exe.string());
  for (const auto& arg : args) command += " " + ShellQuote(arg);
  // In a terminal the program gets a console of its own, and both its streams reach the terminal.
  if (terminal_) command = "script -qec " + ShellQuote(command) + " /dev/null";
  // Added after the terminal wrapping, these redirections then apply to script, and the terminal's
  // text lands in the output file.
  command += " <" + ShellQuote(stdin_path) + " >" + ShellQuote(out.string()) + " 2>" +
             ShellQuote(err.string());
  Result result;
  result.code = Shell(command);
  // A launcher (not the runtime's own programs, nor wine's) logs a line before anything else: an
  // empty log with exit code 1 and no output is a start that wine spoiled before it ran. It is made
  // once more with wine's diagnostics on, counted and shown; a test that needs it twice fails.
  const bool launcher = !IsInside(exe, RuntimeHome()) && !IsInside(exe, kPrefix);
  while (launcher && result.code == 1 && ReadWholeFile(log.string()).empty() &&
         ReadWholeFile(out.string()).empty() && ReadWholeFile(err.string()).empty()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // When this refuses another start, the loop ends and the spoiled result goes to the test as it
    // is.
    if (!testing_support::CountWineRetry(
            wine_retries_, std::string(info->test_suite_name()) + "." + info->name(),
            "wine ended " + exe.filename().string() + " with exit code 1 before the launcher ran",
            (kWork / "..").lexically_normal() / testing_support::kWineRetrySummary)) {
      break;
    }
    std::string diagnosed = command;
    const std::string quiet = "WINEDEBUG=-all";
    // The text is always found, as WineEnvironment put it there ahead of the program's arguments.
    // `command` itself stays quiet.
    diagnosed.replace(diagnosed.find(quiet), quiet.size(),
                      std::string("WINEDEBUG=") + testing_support::kWineDiagnostics);
    result.code = Shell(diagnosed);
    testing_support::ShowWineDiagnostics(err, wine_retries_);
  }
  // Read only after the last start: each repeat empties the output files again, so they never mix
  // two runs.
  result.out = ReadWholeFile(out.string());
  result.err = ReadWholeFile(err.string());
  result.log = ReadWholeFile(log.string());
  return result;
}

Result RealJava::Java(const std::vector<std::string>& args, const std::vector<std::string>& env,
                      const std::string& input) {
  // This program lies in the runtime's folder, so Start does not repeat it when wine spoils its
  // start.
  return Start(RuntimeHome() / "bin/java.exe", args, env, input);
}

std::string RealJava::JavaHomeEnv() {
  return "JAVA_HOME=" + WinPath(RuntimeHome());
}

}  // namespace windows_java
