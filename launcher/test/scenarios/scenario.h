// Generated launchers run under wine against the test jvm.dll (see fake_jvm/jvm.c): each
// scenario lays out runtime folders, registry keys and configuration values, links a real
// launcher with the installation's resource compiler and linker, runs it, and reads the
// launcher's diagnostic log, the test runtime's record and the exit code.
// Every scenario runs against the 64-bit launcher; those CMakeLists.txt lists run once more
// against the 32-bit launcher (OSTREL_SCENARIO_BITS=32), through wine's 32-bit loader.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "launcher_contract.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/virtual_display.h"
#include "testing/wine_program.h"

namespace scenarios {

namespace fs = std::filesystem;

inline const fs::path kStage = OSTREL_STAGE_DIR;
inline const fs::path kFake = OSTREL_FAKE_DIR;
inline const fs::path kWork = fs::path(OSTREL_WORK_DIR) / "scenarios";

// The wine prefix of this scenario: the slot of the prefix pool that ctest handed it (no other
// scenario running meanwhile uses it), or the pool's first when the scenario is run by hand.
// Empty when ctest's slot cannot be read.
const fs::path& Prefix();

using testing_support::ReadWholeFile;
using testing_support::Shell;
using testing_support::ShellQuote;
using testing_support::WineProgram;
using testing_support::WriteWholeFile;

// What follows the launcher's bitness: its toolchain folder, the test runtime it loads, a library
// it can load that holds only a version resource, the wine loader that starts it and the registry
// view it reads.
struct Bitness {
  int bits;
  const char* toolchain;
  const char* runtime;
  const char* version_library;
  const char* wine;
  const char* registry_view;
};

const Bitness& Launcher();

std::string WineEnvironment();

// Windows form of a host path under wine's Z: drive.
std::string WinPath(const fs::path& path);

// The main class as the launcher's configuration holds it.
std::string Encode(const std::string& name);

// UTF-8 as the \xNNNN escapes of a wide resource string (the BMP only).
std::string WideEscape(const std::string& utf8);

// Waits up to `seconds` for `text` in the file at `path`.
bool AppearsIn(const fs::path& path, const std::string& text, int seconds);

// The Windows form of the jvm.dll below a runtime home.
std::string JvmOf(const fs::path& home);

// The test java.exe of the bitness a launcher cannot load.
const char* OtherJavaExe();

// The embedded archive in the format the generator writes: count, then name, FILETIME, size and
// contents per entry.
std::string EmbeddedArchive(const std::vector<std::pair<std::string, std::string>>& files,
                            unsigned long long time = 133000000000000000ULL);

struct Outcome {
  int code = -1;
  std::string log, record, out, err;
  bool Logged(const std::string& line) const { return log.find(line + "\n") != std::string::npos; }
  bool Recorded(const std::string& line) const {
    return record.find(line + "\n") != std::string::npos;
  }
};

// An X server of the scenario's own, for launchers that show windows; ended with the scenario.
// Wine's session desktop belongs to the first program of the session: the session the set-up
// started without a display is ended first, and this one afterwards.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  bool Started() const { return started_; }
  const std::string& Name() const { return display_.Name(); }

 private:
  testing_support::VirtualDisplay display_;  // stopped after the session, by its destructor
  bool started_ = false;
};

class LauncherScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  // Says how many runs wine spoiled in this scenario, when it spoiled any.
  void TearDown() override;

  // Counts a start that wine spoiled before the program's own code ran: says so in the test's
  // output and adds a line to the build's summary (OSTREL_WORK_DIR/wine-retries.txt), which
  // scripts/run-tests totals. Returns whether the start may be made once more: once per
  // scenario; the second time the scenario fails instead.
  static bool CountWineRetry(const std::string& what);

  // Wine's 32-bit loader is a 32-bit Linux program: on a kernel without 32-bit support it starts
  // only through the emulator that scripts/enable-i386-emulation registers.
  static void ExpectThirtyTwoBitProgramsStart();

  // A runtime home: bin/server/jvm.dll of the launcher's bitness (or the other one) and a release
  // file when given.
  fs::path Home(const fs::path& home, const std::string& version, bool other_bitness = false);

  static void ClearRegistry();

  // Writes the value in the registry view the scenario's launcher reads, whichever reg.exe runs.
  static void RegAdd(const std::string& key, const std::string& value, const std::string& data,
                     const std::string& type = "REG_SZ");

  // Writes the resource script in the generator's form and links it with the installation's
  // tools and the exact link line of a launcher of the scenario's bitness (or the folder's).
  fs::path Build(bool console = true, const std::string& folder = Launcher().toolchain,
                 const std::string& messages = "");

  Outcome Run(const fs::path& exe, const std::string& arguments = "",
              const std::string& environment = "", const std::string& wine = "");

  // Starts the launcher as Explorer does: through the shell, without standard handles or a
  // console (wine's start, which waits and passes the exit code on).
  Outcome RunStarted(const fs::path& exe, const std::string& environment = "");

  // The launcher's per-user folder in the wine prefix (wine sets LOCALAPPDATA itself), and the
  // form the launcher names it in.
  static fs::path UserFolder();
  static std::string UserFolderWindows();

  // The temporary folder of the wine prefix keeps what earlier runs extracted.
  static void RemoveExtractionFolders();

  // The extraction folder the launcher logged, in its Windows form.
  static std::string ExtractionFolder(const Outcome& run);

  // The host path of a Windows path below the prefix's C: drive.
  static fs::path HostPath(std::string windows);

  // False for a program that is no launcher and writes no log: nothing then proves that wine
  // spoiled its start, and a run of it is never made again.
  bool runs_a_launcher_ = true;
  fs::path dir_, app_, archive_, bitmap_;
  std::string message_language_ = "9,1";
  std::map<int, std::string> config_;
};

}  // namespace scenarios
