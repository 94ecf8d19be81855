// Generated launchers run under wine against the test jvm.dll (see fake_jvm/jvm.c): each
// scenario lays out runtime folders, registry keys and configuration values, links a real
// launcher with the installation's resource compiler and linker, runs it, and reads the
// launcher's diagnostic log, the test runtime's record and the exit code.
// Every scenario runs against the 64-bit launcher; those CMakeLists.txt lists run once more
// against the 32-bit launcher (OSTREL_SCENARIO_BITS=32), through wine's 32-bit loader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher_contract.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/virtual_display.h"

namespace fs = std::filesystem;

namespace {

const fs::path kStage = OSTREL_STAGE_DIR;
const fs::path kFake = OSTREL_FAKE_DIR;
const fs::path kWork = fs::path(OSTREL_WORK_DIR) / "scenarios";
const fs::path kPrefix = fs::path(OSTREL_WORK_DIR) / "wineprefix";

using testing_support::ReadWholeFile;
using testing_support::Shell;
using testing_support::ShellQuote;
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

const Bitness& Launcher() {
  static const Bitness x64{64, "w64", "jvm64.dll", "java.dll", OSTREL_WINE, "/reg:64"};
  static const Bitness x86{32, "w32", "jvm32.dll", "java32.dll", OSTREL_WINE32, "/reg:32"};
  const char* bits = std::getenv("OSTREL_SCENARIO_BITS");
  return bits && std::string(bits) == "32" ? x86 : x64;
}

std::string WineEnvironment() {
  return "WINEPREFIX=" + ShellQuote(kPrefix.string()) +
         " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d' LC_ALL=C.UTF-8 ";
}

// Windows form of a host path under wine's Z: drive.
std::string WinPath(const fs::path& path) {
  std::string s = "Z:" + path.string();
  for (char& c : s) c = c == '/' ? '\\' : c;
  return s;
}

std::string Encode(const std::string& name) {
  static const char key[] = FOLDER_KEY;
  std::string out;
  char digits[3];
  for (size_t i = 0; i < name.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02X",
                  static_cast<unsigned char>(name[i]) ^ static_cast<unsigned char>(key[i % 17]));
    out += digits;
  }
  return out;
}

std::string WideEscape(const std::string& utf8) {
  std::string out;
  char unit[8];
  for (size_t i = 0; i < utf8.size();) {  // UTF-8 to UTF-16 escapes (BMP is enough here)
    unsigned c = static_cast<unsigned char>(utf8[i]);
    unsigned code;
    if (c < 0x80) {
      code = c, i += 1;
    } else if ((c & 0xE0) == 0xC0) {
      code = (c & 0x1F) << 6 | (utf8[i + 1] & 0x3F), i += 2;
    } else {
      code = (c & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F), i += 3;
    }
    std::snprintf(unit, sizeof unit, "\\x%04x", code);
    out += unit;
  }
  return out;
}

// Waits up to `seconds` for `text` in the file at `path`.
bool AppearsIn(const fs::path& path, const std::string& text, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (ReadWholeFile(path).find(text) != std::string::npos) return true;
    usleep(100000);
  }
  return false;
}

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
  VirtualDisplay() {
    started_ = display_.Start("1024x768x24");
    Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1; " + WineEnvironment() +
          "wineserver -w");
  }
  ~VirtualDisplay() { Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1"); }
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
  static void SetUpTestSuite() {
    // One prefix for every scenario; wineboot runs once, when it does not exist yet.
    if (!fs::exists(kPrefix / "system.reg")) {
      ASSERT_EQ(Shell(WineEnvironment() + OSTREL_WINE " wineboot -i >/dev/null 2>&1"), 0);
    }
  }

  void SetUp() override {
    if (Launcher().bits == 32) {
      ASSERT_NO_FATAL_FAILURE(ExpectThirtyTwoBitProgramsStart());
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) c = (c == '/' ? '_' : c);
    dir_ = kWork / (Launcher().bits == 32 ? "x86" : "x64") / name;
    fs::remove_all(dir_);
    app_ = dir_ / "app folder";
    fs::create_directories(app_);
    // Wine's session (its server and system processes) stays 30 s after the last program ends
    // instead of ending at once, so the next program finds it running: a cold start costs
    // seconds, and more under emulation. A session already running keeps its own setting.
    Shell(WineEnvironment() + "wineserver -p30 </dev/null >/dev/null 2>&1");
    config_ = {{CFG_JVM_MIN_VER, "1.2.0"},      {CFG_JVM_SEARCH_ORDER, "012345"},
               {CFG_CLASSPATH, "app.jar"},      {CFG_MAIN_CLASS, Encode("demo.Main")},
               {CFG_STDOUT_TYPE, "2"},          {CFG_STDERR_TYPE, "2"},
               {CFG_STDOUT_FILE, "stdout.log"}, {CFG_STDERR_FILE, "stderr.log"},
               {CFG_STDOUT_APPEND, "0"},        {CFG_STDERR_APPEND, "0"}};
    ClearRegistry();
    // Every scenario's launcher is named app: its per-user option file would reach them all.
    fs::remove(UserFolder() / "app.vmoptions");
  }

  // Wine's 32-bit loader is a 32-bit Linux program: on a kernel without 32-bit support it starts
  // only through the emulator that scripts/enable-i386-emulation registers.
  static void ExpectThirtyTwoBitProgramsStart() {
    static const std::string problem = [] {
      if (std::string(OSTREL_WINE32).empty()) {
        return std::string("wine's 32-bit loader was not found when the build was configured");
      }
      fs::path out = fs::path(OSTREL_WORK_DIR) / "wine32-probe.txt";
      if (Shell(OSTREL_WINE32 " --version >" + ShellQuote(out.string()) + " 2>&1") == 0) {
        return std::string();
      }
      return OSTREL_WINE32 " does not start: " + ReadWholeFile(out);
    }();
    ASSERT_EQ(problem, "")
        << "32-bit launchers cannot run here: " << problem
        << "\nscripts/install-deps installs wine32 and qemu-user-static;"
           " scripts/enable-i386-emulation (as root) lets 32-bit programs start.";
  }

  // A runtime home: bin/server/jvm.dll of the launcher's bitness (or the other one) and a release
  // file when given.
  fs::path Home(const fs::path& home, const std::string& version, bool other_bitness = false) {
    fs::create_directories(home / "bin" / "server");
    const char* runtime = Launcher().runtime;
    if (other_bitness) runtime = Launcher().bits == 32 ? "jvm64.dll" : "jvm32.dll";
    fs::copy_file(kFake / runtime, home / "bin/server/jvm.dll",
                  fs::copy_options::overwrite_existing);
    if (!version.empty())
      WriteWholeFile(home / "release", "IMPLEMENTOR=\"Test\"\nJAVA_VERSION=\"" + version + "\"\n");
    return home;
  }

  static void ClearRegistry() {
    for (const char* key : {"'HKLM\\SOFTWARE\\JavaSoft'", "'HKCU\\SOFTWARE\\JavaSoft'"}) {
      Shell(WineEnvironment() + OSTREL_WINE " reg delete " + key + " /f " +
            Launcher().registry_view + " >/dev/null 2>&1");
    }
  }

  // Writes the value in the registry view the scenario's launcher reads, whichever reg.exe runs.
  static void RegAdd(const std::string& key, const std::string& value, const std::string& data,
                     const std::string& type = "REG_SZ") {
    ASSERT_EQ(Shell(WineEnvironment() + OSTREL_WINE " reg add " + ShellQuote(key) + " /v " +
                    ShellQuote(value) + " /t " + type + " /d " + ShellQuote(data) + " /f " +
                    Launcher().registry_view + " >/dev/null 2>&1"),
              0);
  }

  // Writes the resource script in the generator's form and links it with the installation's
  // tools and the exact link line of a launcher of the scenario's bitness (or the folder's).
  fs::path Build(bool console = true, const std::string& folder = Launcher().toolchain,
                 const std::string& messages = "") {
    std::ostringstream rc;
    rc << "LANGUAGE 0,0\n";
    if (!archive_.empty()) rc << "1 RCDATA \"" << archive_.string() << "\"\n";
    if (!bitmap_.empty()) rc << "1 BITMAP \"" << bitmap_.string() << "\"\n";
    rc << "1 DIALOG DISCARDABLE 0,0,304,166\n"
          "STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L\nCAPTION \"Error\"\n"
          "FONT 8, \"MS Sans Serif\"\nBEGIN\nDEFPUSHBUTTON \"OK\",1,134,145,50,14\n"
          "ICON \"\",1000,7,7,32,32\n"
          "LTEXT \"\",1001,45,7,250,32,0x00000000L | 0x00000080L | 0x00000200L | 0x00008000L\n"
          "LTEXT \"Details:\",-1,7,43,24,8\n"
          "EDITTEXT 1002,7,55,290,85,0x0004L | 0x0800L | 0x00100000L | 0x00200000L\nEND\n"
          "STRINGTABLE DISCARDABLE\nBEGIN\n";
    for (int id = CFG_FIRST; id <= CFG_LAST; ++id) {
      auto it = config_.find(id);
      std::string value = it == config_.end() || it->second.empty() ? "<null>" : it->second;
      std::string escaped;
      for (char c : value) escaped += c == '"' ? "\"\"" : c == '\\' ? "\\\\" : std::string(1, c);
      rc << id << " \"" << escaped << "\"\n";
    }
    rc << "END\nLANGUAGE " << message_language_ << "\nSTRINGTABLE DISCARDABLE\nBEGIN\n"
       << messages << "END\n";
    fs::path script = dir_ / "app.rc", object = dir_ / "app.o";
    WriteWholeFile(script, rc.str());
    fs::path tools = kStage / folder;
    fs::path exe = app_ / "app.exe";
    std::string windres =
        "cd " + ShellQuote(tools.string()) +
        " && PATH=.:\"$PATH\" windres.exe --preprocessor=cpp.exe --codepage=65001 " +
        ShellQuote(script.string()) + " " + ShellQuote(object.string());
    EXPECT_EQ(Shell(windres), 0) << windres;
    std::string link = ShellQuote((tools / "ld.exe").string()) + " -Bstatic -s --gc-sections " +
                       (console ? "" : "--subsystem windows ") + "-o " + ShellQuote(exe.string()) +
                       " " + ShellQuote((tools / (console ? "c.o" : "w.o")).string()) + " " +
                       ShellQuote(object.string()) + " " + ShellQuote((tools / "crt2.o").string()) +
                       " " + ShellQuote((tools / "crtbegin.o").string()) + " " +
                       ShellQuote((tools / "crtend.o").string()) + " -L" +
                       ShellQuote(tools.string()) +
                       " -lruntime -lmingw32 -lgcc -lmoldname -lmingwex -lmsvcrt -lgdi32"
                       " -luser32 -lkernel32 -ladvapi32 -lshell32 -lcomctl32";
    EXPECT_EQ(Shell(link), 0) << link;
    return exe;
  }

  Outcome Run(const fs::path& exe, const std::string& arguments = "",
              const std::string& environment = "", const std::string& wine = "") {
    Outcome outcome;
    fs::path log = dir_ / "launcher.log", record = dir_ / "record.txt";
    fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    fs::remove(log), fs::remove(record);
    std::string command =
        WineEnvironment() + "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log)) +
        " OSTREL_FAKE_JVM_RECORD=" + ShellQuote(WinPath(record)) + " " + environment + " " +
        (wine.empty() ? Launcher().wine : wine) + " " + ShellQuote(exe.string()) + " " + arguments +
        " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) + " </dev/null";
    outcome.code = Shell(command);
    // Now and then, in full runs under load, wine ends a program with exit code 1 before any of
    // its code runs, writing nothing (not reproduced alone). The launcher logs a line before
    // anything else, so that case is told apart from every outcome of the launcher's own, and
    // the run is made once more, saying so.
    if (outcome.code == 1 && ReadWholeFile(log).empty() && ReadWholeFile(err).empty() &&
        ReadWholeFile(out).empty()) {
      std::cerr << "note: wine ended the launcher with 1 before it ran; running it again\n";
      outcome.code = Shell(command);
    }
    outcome.log = ReadWholeFile(log);
    outcome.record = ReadWholeFile(record);
    outcome.out = ReadWholeFile(out);
    outcome.err = ReadWholeFile(err);
    return outcome;
  }

  // Starts the launcher as Explorer does: through the shell, without standard handles or a
  // console (wine's start, which waits and passes the exit code on).
  Outcome RunStarted(const fs::path& exe, const std::string& environment = "") {
    return Run(exe, "", environment, std::string(Launcher().wine) + " start /wait /unix");
  }

  // The launcher's per-user folder in the wine prefix (wine sets LOCALAPPDATA itself), and the
  // form the launcher names it in.
  static fs::path UserFolder() {
    fs::path user;
    for (const auto& entry : fs::directory_iterator(kPrefix / "drive_c/users")) {
      if (entry.path().filename() != "Public") user = entry.path() / "AppData/Local/app";
    }
    return user;
  }
  static std::string UserFolderWindows() {
    return "C:\\users\\" +
           UserFolder().parent_path().parent_path().parent_path().filename().string() +
           "\\AppData\\Local\\app";
  }

  // The temporary folder of the wine prefix keeps what earlier runs extracted.
  static void RemoveExtractionFolders() {
    for (const auto& user : fs::directory_iterator(kPrefix / "drive_c/users")) {
      for (const char* temp : {"Temp", "AppData/Local/Temp"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(user.path() / temp, error)) {
          if (entry.path().filename().string().rfind("ostrel-", 0) == 0) {
            Shell("chattr -R -i " + ShellQuote(entry.path().string()) + " 2>/dev/null");
            fs::remove_all(entry.path());
          }
        }
      }
    }
  }

  // The extraction folder the launcher logged, in its Windows form.
  static std::string ExtractionFolder(const Outcome& run) {
    size_t at = run.log.find("embedded folder ");
    if (at == std::string::npos) return "";
    return run.log.substr(at + 16, run.log.find('\n', at) - at - 16);
  }

  // The host path of a Windows path below the prefix's C: drive.
  static fs::path HostPath(std::string windows) {
    for (char& c : windows) c = c == '\\' ? '/' : c;
    if (windows.rfind("C:/", 0) == 0) return kPrefix / "drive_c" / windows.substr(3);
    return windows.rfind("Z:", 0) == 0 ? fs::path(windows.substr(2)) : fs::path(windows);
  }

  fs::path dir_, app_, archive_, bitmap_;
  std::string message_language_ = "9,1";
  std::map<int, std::string> config_;
};

// Each search digit finds the runtime it names; the others are absent.
struct SearchCase {
  const char* name;
  const char* order;
  // Lays out the place; returns the jvm.dll the launcher must accept (Windows form).
  std::string (*layout)(LauncherScenario*, const fs::path& dir, const fs::path& app,
                        std::string* environment);
};

class SearchDigit : public LauncherScenario, public ::testing::WithParamInterface<SearchCase> {
 public:
  using LauncherScenario::Home;
  using LauncherScenario::RegAdd;
};

TEST_P(SearchDigit, FindsTheRuntimeItNames) {
  std::string environment;
  std::string expected = GetParam().layout(this, dir_, app_, &environment);
  config_[CFG_JVM_SEARCH_ORDER] = GetParam().order;
  Outcome run = Run(Build(), "", environment);
  EXPECT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_TRUE(run.Logged("accepted " + expected)) << run.log;
  EXPECT_TRUE(run.Recorded("main")) << run.record;
}

std::string JvmOf(const fs::path& home) {
  return WinPath(home / "bin/server/jvm.dll");
}

INSTANTIATE_TEST_SUITE_P(
    Digits, SearchDigit,
    ::testing::Values(
        SearchCase{"BundledJre", "0",
                   [](LauncherScenario* s, const fs::path&, const fs::path& app, std::string*) {
                     return JvmOf(static_cast<SearchDigit*>(s)->Home(app / "jre", "17.0.2"));
                   }},
        SearchCase{"BundledRuntime", "0",
                   [](LauncherScenario* s, const fs::path&, const fs::path& app, std::string*) {
                     return JvmOf(static_cast<SearchDigit*>(s)->Home(app / "runtime", "21"));
                   }},
        SearchCase{"JavaHomeWithUnicodeName", "1",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string* e) {
                     fs::path home =
                         static_cast<SearchDigit*>(s)->Home(dir / "Jävä Hömé 世界", "11.0.2");
                     *e = "JAVA_HOME=" + ShellQuote(WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryOldJreKeyRuntimeLib", "2",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jre8", "1.8.0_291");
                     const std::string key = "HKLM\\SOFTWARE\\JavaSoft\\Java Runtime Environment";
                     SearchDigit::RegAdd(key, "CurrentVersion", "1.8");
                     SearchDigit::RegAdd(key + "\\1.8", "RuntimeLib", JvmOf(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryNewJreKeyJavaHome", "2",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jre17", "17.0.2");
                     SearchDigit::RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JRE\\17", "JavaHome",
                                         WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryOldJdkKey", "3",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jdk8", "1.8.0_202");
                     const std::string key = "HKLM\\SOFTWARE\\JavaSoft\\Java Development Kit";
                     SearchDigit::RegAdd(key, "CurrentVersion", "1.8");
                     SearchDigit::RegAdd(key + "\\1.8", "JavaHome", WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryNewJdkKey", "3",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jdk21", "21.0.1");
                     SearchDigit::RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JDK\\21.0.1", "JavaHome",
                                         WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"JavaOnPath", "4",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string* e) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "on path", "17");
                     WriteWholeFile(home / "bin/java.exe", "stand-in");
                     *e = "WINEPATH=" + ShellQuote(WinPath(home / "bin"));
                     return JvmOf(home);
                   }},
        SearchCase{"CurrentUserRegistry", "5",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "user jdk", "17");
                     SearchDigit::RegAdd("HKCU\\SOFTWARE\\JavaSoft\\JDK\\17", "JavaHome",
                                         WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"UnknownDigitsSkipped", "x9;1",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string* e) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "home", "17");
                     *e = "JAVA_HOME=" + ShellQuote(WinPath(home));
                     return JvmOf(home);
                   }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LauncherScenario, SearchFollowsTheOrderOfTheDigits) {
  Home(app_ / "jre", "17");
  fs::path home = Home(dir_ / "home", "17");
  for (const auto& [order, expected] : std::vector<std::pair<std::string, std::string>>{
           {"10", JvmOf(home)}, {"01", JvmOf(app_ / "jre")}}) {
    config_[CFG_JVM_SEARCH_ORDER] = order;
    Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(home)));
    EXPECT_EQ(run.code, 0) << order;
    EXPECT_TRUE(run.Logged("accepted " + expected)) << order << "\n" << run.log;
  }
}

// The version comes from the runtime itself and is compared in both numbering schemes.
struct VersionCase {
  const char* name;
  const char* release;  // "" for none
  bool java_dll;        // a bin\java.dll with the version 8.0.2910.10
  const char* minimum;
  bool accepted;
  const char* logged;  // the version line, or the reason skipped
};

class VersionCheck : public LauncherScenario, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, AcceptsOnlyARuntimeAtLeastTheMinimum) {
  const VersionCase& c = GetParam();
  fs::path home = Home(app_ / "jre", c.release);
  if (c.java_dll) fs::copy_file(kFake / Launcher().version_library, home / "bin/java.dll");
  config_[CFG_JVM_MIN_VER] = c.minimum;
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  Outcome run = Run(Build());
  EXPECT_TRUE(run.Logged(c.logged)) << run.log;
  if (c.accepted) {
    EXPECT_EQ(run.code, 0) << run.log;
  } else {
    EXPECT_EQ(run.code, 204) << run.log;
    // The default lowest version, 1.2.0, rules out no runtime a launcher can start: not named.
    const std::string shown =
        std::string(c.minimum) == "1.2.0" ? "" : " (min " + std::string(c.minimum) + ")";
    EXPECT_NE(run.err.find("Unable to locate suitable Java Runtime" + shown + " on this machine."),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(run.Recorded("main"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheck,
    ::testing::Values(
        VersionCase{"NewSchemeAboveOld", "17.0.2", false, "1.8.0_291", true, "version 17.0.2"},
        VersionCase{"OldSchemeUpdateTooLow", "1.8.0_291", false, "1.8.0_301", false,
                    "skipped version 1.8.0_291 is below 1.8.0_301"},
        VersionCase{"OldSchemeBelowNew", "1.8.0_291", false, "11", false,
                    "skipped version 1.8.0_291 is below 11"},
        VersionCase{"NewSchemeTooLow", "11.0.2", false, "17.0.1", false,
                    "skipped version 11.0.2 is below 17.0.1"},
        VersionCase{"FromVersionResource", "", true, "1.8", true, "version 1.8.0_291"},
        VersionCase{"Unreadable", "", false, "1.2.0", false, "skipped version unknown"}),
    [](const auto& test) { return std::string(test.param.name); });

// The test java.exe of the bitness a launcher cannot load.
const char* OtherJavaExe() {
  return Launcher().bits == 32 ? "java64.exe" : "java32.exe";
}

// A runtime of the other bitness is never loaded: one whose bin folder holds no java.exe to
// start is skipped, and one that has it yields to any runtime of the launcher's own bitness,
// even one found later.
TEST_F(LauncherScenario, RuntimeOfTheOtherBitnessIsSkippedNotLoaded) {
  Home(app_ / "jre", "17", /*other_bitness=*/true);
  fs::path runtime = Home(app_ / "runtime", "17", /*other_bitness=*/true);
  fs::copy_file(kFake / OtherJavaExe(), runtime / "bin/java.exe");
  fs::path home = Home(dir_ / "home", "17");
  config_[CFG_JVM_SEARCH_ORDER] = "01";
  Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(home)));
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("skipped not a " + std::to_string(Launcher().bits) +
                         "-bit library, and no java.exe beside it to start it with"))
      << run.log;
  EXPECT_TRUE(run.Logged("other bitness " + WinPath(runtime / "bin/java.exe"))) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + JvmOf(home))) << run.log;
  EXPECT_TRUE(run.Recorded("main")) << run.record;
  EXPECT_EQ(run.log.find("child"), std::string::npos) << run.log;
}

// When only a runtime of the other bitness passes, its java.exe (javaw.exe for a windowed
// launcher) runs the application as a child with what the virtual machine would have been given
// but the launcher's internal exit hook. The test java.exe records the arguments as the C
// run-time reads its command line back, and writes through the standard handles it inherited.
struct OtherBitnessCase {
  const char* name;
  bool console;
  bool agent;  // the JAR's Launcher-Agent-Class: java.exe starts it only for -jar
};

void PrintTo(const OtherBitnessCase& c, std::ostream* out) {
  *out << c.name;
}

class OtherBitness : public LauncherScenario,
                     public ::testing::WithParamInterface<OtherBitnessCase> {};

TEST_P(OtherBitness, RunsTheApplicationThroughTheRuntimesJavaExe) {
  const OtherBitnessCase& c = GetParam();
  fs::path home = Home(app_ / "jre", "17", /*other_bitness=*/true);
  fs::path program = home / "bin" / (c.console ? "java.exe" : "javaw.exe");
  fs::copy_file(kFake / OtherJavaExe(), program);
  config_[CFG_CLASSPATH] = "app.jar;lib\\x y.jar";
  const std::string agent = " --add-modules=java.instrument -Dostrel.launcher.agent=demo.Agent";
  config_[CFG_JVM_OPTIONS] = "\"-Dtitle=a \"\"b\"\" c\\\" -Xss2m" + (c.agent ? agent : "");
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  Outcome run = Run(Build(c.console),
                    "'a b' '' 'q\"x' 'tr\\' 'end\\\\\"' '\\\\server\\' \u00fcn\u00ef \U0001F600",
                    "OSTREL_FAKE_JVM_EXIT=7");
  EXPECT_EQ(run.code, 7) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + WinPath(program))) << run.log;
  // The scenario's folder holds a blank: the program's path is quoted.
  EXPECT_NE(run.log.find("\nchild \"" + WinPath(program) + "\" "), std::string::npos) << run.log;
  EXPECT_TRUE(run.Logged("child exit code 7")) << run.log;
  EXPECT_TRUE(run.Logged("exit code 7")) << run.log;
  std::vector<std::string> words;
  if (!c.agent) {
    words.push_back("-Djava.class.path=" + WinPath(app_ / "app.jar") + ";" +
                    WinPath(app_ / "lib/x y.jar"));
  }
  words.push_back("-Dostrel.launcher.dir=" + WinPath(app_));
  words.push_back("-Dtitle=a \"b\" c\\");
  words.push_back("-Xss2m");
  if (c.agent) {
    words.insert(words.end(),
                 {"--add-modules=java.instrument", "-Dostrel.launcher.agent=demo.Agent", "-jar",
                  WinPath(app_ / "app.jar")});
  } else {
    words.push_back("demo.Main");
  }
  words.insert(words.end(), {"a b", "", "q\"x", "tr\\", "end\\\\\"", "\\\\server\\",
                             "\u00fcn\u00ef", "\U0001F600"});
  std::string expected;
  for (const std::string& word : words) expected += "child argument " + word + "\n";
  EXPECT_EQ(run.record, expected);
  EXPECT_NE(run.out.find("child standard output\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("child standard error\n"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Bitness, OtherBitness,
                         ::testing::Values(OtherBitnessCase{"Console", true, false},
                                           OtherBitnessCase{"Windowed", false, false},
                                           OtherBitnessCase{"LauncherAgentClass", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LauncherScenario, JvmDllNamesTheLibraryAndSkipsTheSearch) {
  Home(app_ / "jre", "17");
  fs::create_directories(app_ / "vm");
  // No release file: version unknown.
  fs::copy_file(kFake / Launcher().runtime, app_ / "vm/jvm.dll");
  config_[CFG_JVM_DLL] = "vm\\jvm.dll";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + WinPath(app_ / "vm/jvm.dll"))) << run.log;
  EXPECT_EQ(run.log.find("search 0"), std::string::npos);
}

// Runs a scenario's launchers from another current folder, and goes back at its end.
class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// Every home is a full path before its library is checked or loaded: a relative JAVA_HOME is
// taken from the current folder, never searched for.
TEST_F(LauncherScenario, RelativeJavaHomeBecomesAFullPath) {
  fs::path home = Home(dir_ / "rel home", "17");
  CurrentFolder current(dir_);
  config_[CFG_JVM_SEARCH_ORDER] = "1";
  fs::path exe = Build();
  for (const char* value : {"rel home", ".\\rel home\\", "sub\\..\\rel home"}) {
    Outcome run = Run(exe, "", "JAVA_HOME=" + ShellQuote(value));
    EXPECT_EQ(run.code, 0) << value << "\n" << run.log;
    EXPECT_TRUE(run.Logged("home " + WinPath(home))) << value << "\n" << run.log;
    EXPECT_TRUE(run.Logged("accepted " + JvmOf(home))) << value << "\n" << run.log;
  }
}

TEST_F(LauncherScenario, RegistryExpandableValueIsExpanded) {
  fs::path home = Home(dir_ / "jdk", "21");
  RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JDK\\21", "JavaHome", "%OSTREL_TEST_ROOT%\\jdk",
         "REG_EXPAND_SZ");
  config_[CFG_JVM_SEARCH_ORDER] = "3";
  Outcome run = Run(Build(), "", "OSTREL_TEST_ROOT=" + ShellQuote(WinPath(dir_)));
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + JvmOf(home))) << run.log;
}

// Only the full folders of PATH are searched, never the current folder; every java.exe found
// is tried in PATH's order, and a linked java.exe (the javapath layout) leads to its own home.
TEST_F(LauncherScenario, PathSearchesItsFullFoldersAndFollowsLinks) {
  fs::path current = dir_ / "current";
  WriteWholeFile(Home(current, "17") / "bin/java.exe", "stand-in");
  WriteWholeFile(Home(current / "bin", "17") / "bin/java.exe", "stand-in");
  WriteWholeFile(Home(dir_ / "old", "17", /*bits32=*/true) / "bin/java.exe", "stand-in");
  fs::path jdk = Home(dir_ / "jdk", "17");
  WriteWholeFile(jdk / "bin/java.exe", "stand-in");
  fs::create_directories(dir_ / "javapath");
  fs::create_symlink(jdk / "bin/java.exe", dir_ / "javapath/java.exe");
  CurrentFolder folder(current / "bin");
  config_[CFG_JVM_SEARCH_ORDER] = "4";
  const std::string old = WinPath(dir_ / "old/bin");
  const std::string path =
      ".;bin;;..\\bin;" + old + ";" + old + "\\;\"" + WinPath(dir_ / "javapath") + "\"";
  Outcome run = Run(Build(), "", "WINEPATH=" + ShellQuote(path));
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(run.log.find(WinPath(current)), std::string::npos) << run.log;
  EXPECT_TRUE(run.Logged("java.exe " + WinPath(dir_ / "javapath/java.exe"))) << run.log;
  // The 32-bit home is seen once, as a runtime to start through its java.exe were no other found.
  const std::string other = "other bitness " + old + "\\java.exe\n";
  EXPECT_NE(run.log.find(other), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find(other), run.log.rfind(other)) << "one home, tried once\n" << run.log;
  EXPECT_TRUE(run.Logged("accepted " + JvmOf(jdk))) << run.log;
}

TEST_F(LauncherScenario, LibraryOfAnotherMachineIsNamedByIt) {
  fs::path home = Home(app_ / "jre", "17");
  std::string image = ReadWholeFile(home / "bin/server/jvm.dll");
  unsigned offset =
      static_cast<unsigned char>(image[0x3C]) | static_cast<unsigned char>(image[0x3D]) << 8;
  image[offset + 4] = '\x64', image[offset + 5] = '\xAA';  // ARM64
  WriteWholeFile(home / "bin/server/jvm.dll", image);
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 204) << run.log;
  EXPECT_NE(run.err.find(JvmOf(home) + "\r\n    a library for ARM64, not for x64"),
            std::string::npos)
      << run.err;
}

// The lowest version loses the blanks around it; a value that is still no version is an error
// of the launcher's configuration, never a check switched off.
TEST_F(LauncherScenario, MinimumVersionIsTrimmedOrRefused) {
  Home(app_ / "jre", "17");
  struct Case {
    const char* minimum;
    int code;
    const char* shown;
  };
  const std::string exe = WinPath(app_ / "app.exe");
  for (const Case& c : std::vector<Case>{
           {" 17 ", 0, ""},
           {" 18", 204, "Unable to locate suitable Java Runtime (min 18) on this machine."},
           {"v18", 202,
            "The lowest Java version in the launcher's configuration (id 1001), \"v18\", "
            "is not a version."},
           {"abc", 202, "(id 1001), \"abc\", is not a version."},
       }) {
    config_[CFG_JVM_MIN_VER] = c.minimum;
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, c.code) << c.minimum << "\n" << run.log;
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.minimum << "\n" << run.err;
    if (c.code == 202) {
      EXPECT_NE(run.err.find("Error accessing file/directory: " + exe), std::string::npos);
      EXPECT_FALSE(run.Logged("search 0")) << run.log;
    }
  }
}

// A release file read as the JDK writes it and tools read it: a byte order mark, blanks around
// "=", and the version after a long line.
TEST_F(LauncherScenario, ReleaseFileIsReadWhole) {
  fs::path home = Home(app_ / "jre", "");
  WriteWholeFile(home / "release", "\xEF\xBB\xBFIMPLEMENTOR=\"Test\"\r\nMODULES=\"" +
                                       std::string(9000, 'm') +
                                       "\"\r\nJAVA_VERSION = \"17.0.2\"\r\n");
  config_[CFG_JVM_MIN_VER] = "17";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("version 17.0.2")) << run.log;
}

// A place named many times is searched once, and with no lowest version the message says no
// "(min )".
TEST_F(LauncherScenario, RepeatedDigitSearchesOnceAndNoMinimumIsWordedForIt) {
  fs::create_directories(dir_ / "empty home");
  config_[CFG_JVM_MIN_VER] = "";
  config_[CFG_JVM_SEARCH_ORDER] = std::string(3000, '1');
  Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(dir_ / "empty home")));
  EXPECT_EQ(run.code, 204) << run.log;
  EXPECT_NE(run.err.find("Unable to locate suitable Java Runtime on this machine."),
            std::string::npos)
      << run.err;
  const std::string skipped = WinPath(dir_ / "empty home") + "\r\n    no jvm.dll below this folder";
  EXPECT_NE(run.err.find(skipped), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(skipped), run.err.rfind(skipped)) << run.err;
  EXPECT_EQ(run.log.find("search 1\n"), run.log.rfind("search 1\n")) << run.log;
}

// What the virtual machine is given: class path below the launcher's folder, the folder
// property, the options with variables expanded, the main class and the wide arguments.
TEST_F(LauncherScenario, PassesClassPathOptionsClassAndUnicodeArguments) {
  Home(app_ / "jre", "17");
  config_[CFG_CLASSPATH] = "app.jar;lib\\dép.jar; ;C:\\abs\\x.jar;%OSTREL_TEST_DIR%\\y.jar;";
  config_[CFG_JVM_OPTIONS] = "-Xmx64m -Dvalue=%OSTREL_TEST_VALUE% -Dunset=%OSTREL_UNSET%";
  config_[CFG_MAIN_CLASS] = Encode("dé.Mäin");
  Outcome run =
      Run(Build(), "'ünï cödé' 'a b' '' Ω", "OSTREL_TEST_DIR='D:\\shared' OSTREL_TEST_VALUE=42");
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  const std::string folder = WinPath(app_);
  EXPECT_TRUE(run.Logged("jvm option -Djava.class.path=" + folder + "\\app.jar;" + folder +
                         "\\lib\\dép.jar;C:\\abs\\x.jar;D:\\shared\\y.jar"))
      << run.log;
  EXPECT_TRUE(run.Recorded("option -Dostrel.launcher.dir=" + folder)) << run.record;
  EXPECT_TRUE(run.Recorded("option -Xmx64m"));
  EXPECT_TRUE(run.Recorded("option -Dvalue=42"));
  EXPECT_TRUE(run.Recorded("option -Dunset=%OSTREL_UNSET%"));
  // Named for tools as java names it; no launcher hook among the options.
  EXPECT_NE(run.record.find("\noption -Dsun.java.command="), std::string::npos) << run.record;
  EXPECT_FALSE(run.Recorded("option exit (hook)")) << run.record;
  EXPECT_TRUE(run.Recorded("findclass d\xc3\xa9/M\xc3\xa4in")) << run.record;
  EXPECT_TRUE(run.Recorded("method main ([Ljava/lang/String;)V"));
  EXPECT_TRUE(
      run.Recorded("array 4\nargument ünï cödé\nargument a b\nargument \nargument Ω\nmain\n"
                   "detach\ndestroy"))
      << run.record;
}

// The Windows layer's part of starting as java does: the virtual machine is created, and main
// runs, on a new thread whose stack is reserved at the size -Xss asks for (1 MiB without it).
TEST_F(LauncherScenario, MainRunsOnANewThreadWithTheStackXssAsksFor) {
  Home(app_ / "jre", "17");
  struct Case {
    const char* options;
    const char* kib;
  };
  for (const Case& c :
       std::vector<Case>{{"", "1024"}, {"-Xss2m -Xmx64m", "2048"}, {"-Xss8m -Xss3m", "3072"}}) {
    config_[CFG_JVM_OPTIONS] = c.options;
    Outcome run = Run(Build());
    ASSERT_EQ(run.code, 0) << run.log << run.err;
    EXPECT_TRUE(run.Recorded("thread other")) << run.record;
    EXPECT_TRUE(run.Recorded(std::string("stack KiB ") + c.kib)) << c.options << run.record;
  }
}

// Blanks around the main class are ignored, and a name of any length is looked up whole.
TEST_F(LauncherScenario, MainClassIsTrimmedAndMayBeLong) {
  Home(app_ / "jre", "17");
  std::string long_name;
  for (int i = 0; i < 6; ++i)
    long_name += "package" + std::string(100, static_cast<char>('a' + i)) + ".";
  long_name += "Main";
  for (const std::string& name : {std::string(" \tdemo.Main  "), long_name}) {
    config_[CFG_MAIN_CLASS] = Encode(name);
    Outcome run = Run(Build());
    ASSERT_EQ(run.code, 0) << run.log << run.err;
    std::string lookup = name == long_name ? long_name : "demo.Main";
    for (char& c : lookup) c = c == '.' ? '/' : c;
    EXPECT_TRUE(run.Recorded("findclass " + lookup)) << run.record;
  }
}

// Options the virtual machine cannot read are named: one the ANSI code page cannot hold stops
// the start before the virtual machine sees it; a refusal by the virtual machine lists them all.
TEST_F(LauncherScenario, OptionsThatCannotBeGivenAreNamed) {
  Home(app_ / "jre", "17");
  config_[CFG_JVM_OPTIONS] = "-Xmx64m %OSTREL_EMPTY% -Dname=Ωmega";
  fs::path exe = Build();
  Outcome lossy = Run(exe, "", "OSTREL_EMPTY=");
  EXPECT_EQ(lossy.code, 207) << lossy.log;
  EXPECT_NE(lossy.err.find("The option -Dname=Ωmega holds letters"), std::string::npos)
      << lossy.err;
  EXPECT_TRUE(lossy.Logged("refused option -Dname=Ωmega")) << lossy.log;
  EXPECT_EQ(lossy.record, "");

  config_[CFG_JVM_OPTIONS] = "-Xmx64m %OSTREL_EMPTY% -Dname=mega";
  Outcome refused = Run(Build(), "", "OSTREL_EMPTY= OSTREL_FAKE_JVM_FAIL=create");
  EXPECT_EQ(refused.code, 207) << refused.log;
  EXPECT_NE(refused.err.find("JNI_CreateJavaVM returned -1. Options given:\r\n"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("\n-Xmx64m\r\n-Dname=mega"), std::string::npos) << refused.err;
  EXPECT_NE(refused.log.find("failure details JNI_CreateJavaVM returned -1. Options given:"),
            std::string::npos)
      << refused.log;
  // The word that expanded to nothing reached the virtual machine neither time.
  EXPECT_EQ(refused.record.find("option \n"), std::string::npos) << refused.record;
  EXPECT_NE(refused.record.find("option -Xmx64m\noption -Dname=mega\noption -Dsun.java.command="),
            std::string::npos)
      << refused.record;
}

TEST_F(LauncherScenario, LauncherInANonLatinFolderGivesTheVirtualMachineUsablePaths) {
  app_ = dir_ / "приложение";
  fs::create_directories(app_);
  Home(app_ / "jre", "17");
  WriteWholeFile(app_ / "app.jar", "jar");
  Outcome run = Run(Build());
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  // The code page cannot hold these letters: the options carry the short form, which names
  // the same file through the interface the virtual machine reads it with.
  EXPECT_TRUE(run.record.find("classpath exists ") != std::string::npos) << run.record;
  EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
  EXPECT_EQ(run.record.find('?'), std::string::npos) << run.record;
}

// Each failure is its message with its detail and its own exit code.
struct FailureCase {
  const char* name;
  const char* fail_step;  // OSTREL_FAKE_JVM_FAIL, or "" to arrange otherwise
  const char* jvm_dll;    // JvmDll value, "" for the bundled runtime
  int code;
  const char* message;
};

class Failure : public LauncherScenario, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, ReportsItsMessageAndExitCode) {
  const FailureCase& c = GetParam();
  fs::path home = Home(app_ / "jre", "17");
  fs::copy_file(kFake / Launcher().version_library, app_ / "nojni.dll");
  std::string head = ReadWholeFile(home / "bin/server/jvm.dll").substr(0, 1024);
  WriteWholeFile(app_ / "broken.dll", head);
  config_[CFG_JVM_DLL] = c.jvm_dll;
  if (std::string(c.name) == "OutputFileNotWritable") {
    config_[CFG_STDOUT_TYPE] = "1";
    config_[CFG_STDOUT_FILE] = "no such folder\\out.log";
  }
  if (std::string(c.name) == "MainClassUndecodable") config_[CFG_MAIN_CLASS] = "XYZ";
  std::string message = c.message;
  for (auto [mark, value] : std::vector<std::pair<std::string, std::string>>{
           {"$APP", WinPath(app_)}, {"$JVM", JvmOf(home)}}) {
    for (size_t at; (at = message.find(mark)) != std::string::npos;)
      message.replace(at, mark.size(), value);
  }
  Outcome run = Run(Build(), "arg", std::string("OSTREL_FAKE_JVM_FAIL=") + c.fail_step);
  EXPECT_EQ(run.code, c.code) << run.log;
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_TRUE(run.Logged("failure text " + message)) << run.log;
  // The system's texts name the file where they hold an insert ("Bad EXE format for %1.").
  EXPECT_EQ(run.err.find("%1"), std::string::npos) << run.err;
  EXPECT_EQ(run.Recorded("main"), std::string(c.name) == "DetachFails");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Failure,
    ::testing::Values(
        FailureCase{"OutputFileNotWritable", "", "", 203,
                    "Error writing to file/directory: $APP\\no such folder\\out.log"},
        FailureCase{"LibraryDoesNotLoad", "", "broken.dll", 205,
                    "Unable to load JVM: $APP\\broken.dll"},
        FailureCase{"NoJniExport", "", "nojni.dll", 206,
                    "Unable to locate JNI interfaces in $APP\\nojni.dll"},
        FailureCase{"CreateFails", "create", "", 207, "Unable to create JVM instance using $JVM"},
        FailureCase{"ClassNotFound", "class", "", 209, "Error locating class: demo.Main"},
        FailureCase{"MainClassUndecodable", "", "", 209, "Error locating class: XYZ"},
        FailureCase{"MethodNotFound", "method", "", 210, "Error locating method: main"},
        FailureCase{"ArgumentArray", "array", "", 211,
                    "Error instantiating object: java.lang.String[]"},
        FailureCase{"ArgumentString", "string", "", 212, "Error assigning string argument: arg"},
        FailureCase{"DetachFails", "detach", "", 208, "Unable to attach thread to the JVM."}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LauncherScenario, NoRuntimeListsWhatWasTriedAndUsesTheLaunchersOwnMessage) {
  Home(app_ / "jre", "1.6.0_45");
  config_[CFG_JVM_MIN_VER] = "1.8";
  // Message 4 in the launcher's table replaces the built-in one; message 5 stays built in.
  Outcome run =
      Run(Build(true, "w64", "4 L\"" + WideEscape("Kein Java ≥ %s gefunden.") + "\\x0000\"\n"));
  EXPECT_EQ(run.code, 204);
  EXPECT_NE(run.err.find("Kein Java ≥ 1.8 gefunden."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("version 1.6.0_45 is below 1.8"), std::string::npos) << run.err;
  EXPECT_TRUE(run.Logged("message 05 Unable to load JVM: %s")) << run.log;
}

TEST_F(LauncherScenario, MessagesOfAnotherLanguageServeWhenTheUsersIsMissing) {
  message_language_ = "7,1";  // German only; the user's language here is English
  Outcome run = Run(Build(
      true, "w64", "4 L\"" + WideEscape("Keine Java-Laufzeit (mindestens %s).") + "\\x0000\"\n"));
  EXPECT_EQ(run.code, 204);
  EXPECT_NE(run.err.find("Keine Java-Laufzeit."), std::string::npos) << run.err;
}

TEST_F(LauncherScenario, ApplicationExitCodes) {
  Home(app_ / "jre", "17");
  fs::path exe = Build();
  Outcome exited = Run(exe, "", "OSTREL_FAKE_JVM_EXIT=7");
  EXPECT_EQ(exited.code, 7);
  // An application's virtual machine gets no exit hook, which it would list as an argument.
  EXPECT_FALSE(exited.Recorded("option exit (hook)")) << exited.record;
  EXPECT_TRUE(exited.Recorded("exit")) << exited.record;

  Outcome thrown = Run(exe, "", "OSTREL_FAKE_JVM_FAIL=throw");
  EXPECT_EQ(thrown.code, 1);
  EXPECT_NE(thrown.err.find("Exception in thread \"main\""), std::string::npos) << thrown.err;
  // The exception is still pending when the thread is detached: that hands it to the handler.
  EXPECT_TRUE(thrown.Recorded("main\ndetach\ndescribe\ndestroy")) << thrown.record;

  Outcome normal = Run(exe);
  EXPECT_EQ(normal.code, 0);
  EXPECT_TRUE(normal.Recorded("destroy"));
}

// The options of a JAR's manifest reach only runtimes that honour them, as java -jar honours
// them; the real runtime is Java 11 alone, so Java 8 and 22 are stand-ins with release files.
TEST_F(LauncherScenario, GuardedOptionsReachOnlyRuntimesOfTheirVersion) {
  config_[CFG_JVM_OPTIONS] =
      "{9}--add-opens=java.base/java.lang=ALL-UNNAMED {22}--enable-native-access=ALL-UNNAMED "
      "-Xmx64m";
  struct Case {
    const char* version;
    bool opens, native_access;
  };
  for (const Case& c :
       {Case{"1.8.0_291", false, false}, Case{"11.0.2", true, false}, Case{"22", true, true}}) {
    fs::remove_all(app_ / "jre");
    Home(app_ / "jre", c.version);
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 0) << c.version << "\n" << run.log;
    EXPECT_EQ(run.Recorded("option --add-opens=java.base/java.lang=ALL-UNNAMED"), c.opens)
        << c.version << "\n"
        << run.record;
    EXPECT_EQ(run.Recorded("option --enable-native-access=ALL-UNNAMED"), c.native_access)
        << c.version << "\n"
        << run.record;
    EXPECT_TRUE(run.Recorded("option -Xmx64m")) << c.version << "\n" << run.record;
  }
}

// Where the application's standard output and error go.
TEST_F(LauncherScenario, ConsoleLauncherRedirection) {
  Home(app_ / "jre", "17");
  struct Case {
    const char* out_type;
    const char* err_type;
    const char* err_file;
    const char* append;
    std::string file_out, file_err, console_out, console_err;
  };
  WriteWholeFile(app_ / "out.log", "before\n");
  for (const Case& c : std::vector<Case>{
           {"2", "2", "err.log", "0", "", "", "out line\n", "err line\n"},
           {"1", "0", "err.log", "0", "out line\n", "", "", ""},
           {"1", "1", "out.log", "1", "out line\nerr line\n", "out line\nerr line\n", "", ""},
           {"1", "1", "out.log", "0", "out line\nerr line\n", "out line\nerr line\n", "", ""},
       }) {
    config_[CFG_STDOUT_TYPE] = c.out_type;
    config_[CFG_STDERR_TYPE] = c.err_type;
    config_[CFG_STDOUT_FILE] = "out.log";
    config_[CFG_STDERR_FILE] = c.err_file;
    config_[CFG_STDOUT_APPEND] = c.append;
    fs::remove(app_ / "err.log");
    if (std::string(c.append) == "1") WriteWholeFile(app_ / "out.log", "before\n");
    Outcome run = Run(Build(), "", "OSTREL_FAKE_JVM_PRINT=1");
    SCOPED_TRACE(std::string(c.out_type) + c.err_type + c.err_file + c.append);
    EXPECT_EQ(run.code, 0) << run.log;
    EXPECT_EQ(run.out, c.console_out);
    EXPECT_EQ(run.err, c.console_err);
    std::string expected_out = (std::string(c.append) == "1" ? "before\n" : "") + c.file_out;
    if (std::string(c.out_type) == "1") {
      EXPECT_EQ(ReadWholeFile(app_ / "out.log"), expected_out);
    }
    if (std::string(c.err_type) == "1" && std::string(c.err_file) == "err.log") {
      EXPECT_EQ(ReadWholeFile(app_ / "err.log"), c.file_err);
    }
  }
}

// The whole way: a JAR made by the JDK's tools, a launcher made by ostrelc from it, run under
// wine. Its log shows every value the generator wrote, and the non-ASCII main class and class
// path come back unchanged.
TEST_F(LauncherScenario, LauncherBuiltByOstrelcRunsTheJarsMainClass) {
  fs::path source = dir_ / "src/d\xc3\xa9/M\xc3\xa4in.java";
  WriteWholeFile(source,
                 "package d\xc3\xa9;\npublic class M\xc3\xa4in {\n"
                 "  public static void main(String[] args) {}\n}\n");
  WriteWholeFile(dir_ / "manifest.txt",
                 "Main-Class: d\xc3\xa9.M\xc3\xa4in\nClass-Path: lib/\xc3\xbcn\xc3\xaf.jar\n");
  ASSERT_EQ(Shell(OSTREL_JAVAC " -encoding UTF-8 -d " + ShellQuote((dir_ / "classes").string()) +
                  " " + ShellQuote(source.string())),
            0);
  ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote((app_ / "app.jar").string()) + " " +
                  ShellQuote((dir_ / "manifest.txt").string()) + " -C " +
                  ShellQuote((dir_ / "classes").string()) + " ."),
            0);
  ASSERT_EQ(
      Shell("cd " + ShellQuote(app_.string()) + " && " OSTREL_OSTRELC " build --x64 app.jar >" +
            ShellQuote((dir_ / "ostrelc.txt").string()) + " 2>&1"),
      0)
      << ReadWholeFile(dir_ / "ostrelc.txt");
  Home(app_ / "jre", "17.0.2");
  Outcome run = RunStarted(app_ / (Launcher().bits == 32 ? "app.exe" : "app-x64.exe"),
                           "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log;
  for (const char* line :
       {"launcher windowed", "config 1001 1.2.0", "config 1002 ", "config 1005 012345",
        "config 1007 2", "config 1008 -install", "config 1009 -uninstall",
        "config 1010 -startlauncherinservicemode", "config 1025 2", "config 1027 stdout.log",
        "config 1028 stderr.log", "config 1030 Loading application...", "config 1033 3",
        "config 1039 1", "config 1041 ", "main class d\xc3\xa9.M\xc3\xa4in",
        "message 04 Unable to locate suitable Java Runtime (min %s) on this machine.",
        "message 21 This program can only be run as a service."}) {
    EXPECT_TRUE(run.Logged(line)) << line << "\n" << run.log;
  }
  EXPECT_NE(run.log.find("config 1004 app.jar;lib/\xc3\xbcn\xc3\xaf.jar"), std::string::npos)
      << run.log;
  EXPECT_TRUE(run.Recorded("findclass d\xc3\xa9/M\xc3\xa4in")) << run.record;
  EXPECT_EQ(ReadWholeFile(app_ / "stdout.log"), "out line\n");
}

// A project file's console launcher, signed with a certificate made here, under wine64: it still
// starts, finds its embedded JAR, prints to the console, and gives the virtual machine the
// options the JAR's manifest asks for ahead of the file's own.
TEST_F(LauncherScenario, SignedConsoleLauncherFromAProjectFileRunsWithManifestOptions) {
  fs::path source = dir_ / "src/demo/Main.java";
  WriteWholeFile(
      source, "package demo;\npublic class Main {\n  public static void main(String[] a) {}\n}\n");
  WriteWholeFile(dir_ / "manifest.txt",
                 "Main-Class: demo.Main\nAdd-Opens: java.base/java.lang java.base/java.io\n"
                 "Enable-Native-Access: ALL-UNNAMED\n");
  ASSERT_EQ(Shell(OSTREL_JAVAC " -d " + ShellQuote((dir_ / "classes").string()) + " " +
                  ShellQuote(source.string())),
            0);
  ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote((app_ / "app.jar").string()) + " " +
                  ShellQuote((dir_ / "manifest.txt").string()) + " -C " +
                  ShellQuote((dir_ / "classes").string()) + " ."),
            0);
  // The smallest zip archive: its end record alone, with a comment.
  WriteWholeFile(dir_ / "extra/lib.jar", std::string("PK\x05\x06", 4) + std::string(16, '\0') +
                                             std::string("\x03\x00", 2) + "lib");
  WriteWholeFile(app_ / "app.ostrel.toml",
                 "[app]\njar = \"app.jar\"\n[output]\nx86 = false\nx64 = true\n"
                 "exe64 = \"tool.exe\"\nconsole = true\n[jvm]\noptions = [\"-Xmx64m\"]\n"
                 "min_version = \"1.8\"\nsearch_order = \"0\"\n[embed]\n"
                 "jars = [\"../extra/lib.jar\"]\nextract_to = \"app-subfolder\"\n");
  ASSERT_EQ(Shell("cd " + ShellQuote(dir_.string()) +
                  " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem"
                  " -days 2 -subj '/CN=Ostrel Test' >/dev/null 2>&1 && openssl pkcs12 -export"
                  " -out cert.p12 -inkey key.pem -in cert.pem -passout pass:pw >/dev/null 2>&1"),
            0);
  ASSERT_EQ(Shell("cd " + ShellQuote(app_.string()) +
                  " && OSTREL_SIGN_PASSWORD=pw " OSTREL_OSTRELC " build app.ostrel.toml --sign " +
                  ShellQuote((dir_ / "cert.p12").string()) + " >" +
                  ShellQuote((dir_ / "ostrelc.txt").string()) + " 2>&1"),
            0)
      << ReadWholeFile(dir_ / "ostrelc.txt");
  EXPECT_EQ(Shell("osslsigncode verify -CAfile " + ShellQuote((dir_ / "cert.pem").string()) +
                  " -in " + ShellQuote((app_ / "tool.exe").string()) + " >/dev/null 2>&1"),
            0);
  Home(app_ / "jre", "17.0.2");
  Outcome run = Run(app_ / "tool.exe", "", "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_EQ(run.out, "out line\n");
  EXPECT_TRUE(run.Logged("launcher console")) << run.log;
  // The manifest's options leave the lowest version alone; Java 17 gets Add-Opens but not
  // Enable-Native-Access, which java -jar honours from Java 22 on.
  EXPECT_TRUE(run.Logged("config 1001 1.8")) << run.log;
  EXPECT_FALSE(run.Recorded("option --enable-native-access=ALL-UNNAMED")) << run.record;
  EXPECT_NE(run.log.find("embedded written"), std::string::npos) << run.log;
  EXPECT_TRUE(fs::exists(HostPath(ExtractionFolder(run)) / "lib.jar")) << run.log;
  const std::string options[] = {"option --add-opens=java.base/java.lang=ALL-UNNAMED",
                                 "option --add-opens=java.base/java.io=ALL-UNNAMED",
                                 "option -Xmx64m"};
  size_t previous = 0;
  for (const std::string& option : options) {
    size_t at = run.record.find(option + "\n");
    ASSERT_NE(at, std::string::npos) << option << "\n" << run.record;
    EXPECT_GT(at, previous) << option;
    previous = at;
  }
}

// Options and class-path items holding "|", blanks and quotes, written in a project file, reach
// the virtual machine whole: the generator quotes what the launcher would split, and the
// launcher's own splitting gives each option back.
TEST_F(LauncherScenario, ListItemsWithBarsBlanksAndQuotesReachTheVirtualMachineWhole) {
  WriteWholeFile(dir_ / "manifest.txt", "Main-Class: demo.Main\nClass-Path: lib/a|b.jar\n");
  WriteWholeFile(dir_ / "classes/readme.txt", "x");
  ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote((app_ / "app.jar").string()) + " " +
                  ShellQuote((dir_ / "manifest.txt").string()) + " -C " +
                  ShellQuote((dir_ / "classes").string()) + " ."),
            0);
  WriteWholeFile(
      app_ / "app.ostrel.toml",
      "[app]\njar = \"app.jar\"\nadd_class_path = [\"my lib/c.jar\"]\n"
      "[output]\nx86 = false\nx64 = true\nexe64 = \"app.exe\"\nconsole = true\n"
      "[jvm]\nsearch_order = \"0\"\noptions = [\"-Dhttp.nonProxyHosts=localhost|127.0.0.1\", "
      "\"-Dtitle=My App\", \"-Dq=say \\\"hi\\\"\", \"\\\"-Dquoted\\\"\", \"-Xmx64m\"]\n");
  ASSERT_EQ(
      Shell("cd " + ShellQuote(app_.string()) + " && " OSTREL_OSTRELC " build app.ostrel.toml >" +
            ShellQuote((dir_ / "ostrelc.txt").string()) + " 2>&1"),
      0)
      << ReadWholeFile(dir_ / "ostrelc.txt");
  Home(app_ / "jre", "17");
  Outcome run = Run(app_ / "app.exe");
  EXPECT_EQ(run.code, 0) << run.log << run.err;
  const std::string folder = WinPath(app_);
  EXPECT_TRUE(run.Recorded("option -Djava.class.path=" + folder + "\\app.jar;" + folder +
                           "\\lib/a|b.jar;" + folder + "\\my lib/c.jar"))
      << run.record;
  const std::string options[] = {"option -Dhttp.nonProxyHosts=localhost|127.0.0.1",
                                 "option -Dtitle=My App", "option -Dq=say \"hi\"",
                                 "option \"-Dquoted\"", "option -Xmx64m"};
  size_t previous = 0;
  for (const std::string& option : options) {
    size_t at = run.record.find(option + "\n");
    ASSERT_NE(at, std::string::npos) << option << "\n" << run.record;
    EXPECT_GT(at, previous) << option;
    previous = at;
  }
  EXPECT_EQ(run.record.find("option 127.0.0.1"), std::string::npos) << run.record;
}

// The embedded archive in the format the generator writes: count, then name, FILETIME, size and
// contents per entry.
std::string EmbeddedArchive(const std::vector<std::pair<std::string, std::string>>& files,
                            unsigned long long time = 133000000000000000ULL) {
  std::string out;
  auto put = [&](unsigned long long v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
  };
  put(files.size(), 4);
  for (const auto& [name, contents] : files) {
    out += name;
    out += '\0';
    put(time, 8);  // by default 2022-06-18 04:26:40 UTC
    put(contents.size(), 4);
    out += contents;
  }
  return out;
}

TEST_F(LauncherScenario, ExtractsEmbeddedJarsWhereTheSettingSays) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK app"},
                                            {"l\xc3\xaf"
                                             "b.jar",
                                             "PK lib"}}));
  RemoveExtractionFolders();
  std::string below_app;
  for (const char* where : {"0", "1", "2"}) {
    SCOPED_TRACE(where);
    config_[CFG_EXTRACT_JARS_LOCAL] = where;
    fs::path exe = Build();
    Outcome run = Run(exe);
    ASSERT_EQ(run.code, 0) << run.log << run.err;
    std::string folder = ExtractionFolder(run);
    // Below the launcher's folder and the temporary folder: named after this launcher alone.
    const std::string name = folder.substr(folder.rfind('\\') + 1);
    if (std::string(where) == "0") {
      EXPECT_EQ(folder, WinPath(app_));
    } else {
      // "ostrel-", the hash of the launcher's path, "-", the hash of the path and the archive.
      EXPECT_TRUE(std::regex_match(name, std::regex("ostrel-[0-9a-f]{16}-[0-9a-f]{16}"))) << name;
    }
    if (std::string(where) == "1") {
      EXPECT_EQ(folder, WinPath(app_) + "\\" + name);
      below_app = name;
    }
    if (std::string(where) == "2") {
      EXPECT_EQ(folder.rfind("C:\\users\\", 0), 0u) << folder;
    }
    for (const char* file : {"\\app.jar",
                             "\\l\xc3\xaf"
                             "b.jar"}) {
      EXPECT_TRUE(run.Logged("embedded written " + folder + file)) << run.log;
      EXPECT_NE(run.log.find(folder + file), std::string::npos);
    }
    EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
    // The class path names app.jar once, though it is both configured and extracted in case 0.
    EXPECT_EQ(run.log.find("app.jar;" + WinPath(app_) + "\\app.jar"), std::string::npos);
    Outcome again = Run(exe);
    EXPECT_TRUE(again.Logged("embedded unchanged " + folder + "\\app.jar")) << again.log;
  }
  const fs::path encoded = below_app;
  EXPECT_EQ(ReadWholeFile(app_ / encoded / "app.jar"), "PK app");
  EXPECT_EQ(ReadWholeFile(app_ / encoded /
                          "l\xc3\xaf"
                          "b.jar"),
            "PK lib");
  struct stat status;
  ASSERT_EQ(stat((app_ / encoded / "app.jar").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 1655526400) << "the entry's FILETIME";
}

TEST_F(LauncherScenario, EmbeddedNameReachingOutsideItsFolderIsRefused) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK"}, {"../evil.jar", "PK evil"}}));
  config_[CFG_EXTRACT_JARS_LOCAL] = "0";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 202) << run.log;
  EXPECT_NE(run.err.find("Error accessing file/directory: " + WinPath(app_ / "app.exe")),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "evil.jar"));
  EXPECT_FALSE(run.Recorded("main"));
}

// Makes a folder unwritable for the duration of a test. The tests run as root, which the
// read-only attribute does not stop, so the folder is made immutable (chattr +i) instead: then
// no file can be created in it by anyone, as in Program Files for a normal user.
class Unwritable {
 public:
  explicit Unwritable(fs::path folder) : folder_(std::move(folder)) {
    made_ = Shell("chattr +i " + ShellQuote(folder_.string())) == 0;
  }
  ~Unwritable() { Shell("chattr -i " + ShellQuote(folder_.string())); }
  bool Made() const { return made_; }

 private:
  fs::path folder_;
  bool made_ = false;
};

TEST_F(LauncherScenario, AutomaticOutputMovesToTheUserFolderWhenTheLaunchersIsNotWritable) {
  Home(app_ / "jre", "17");
  fs::path user = UserFolder();
  ASSERT_FALSE(user.empty());
  fs::remove_all(user);
  config_[CFG_STDOUT_TYPE] = "1";
  fs::rename(Build(), app_ / "explicit.exe");
  config_[CFG_STDOUT_TYPE] = "2";
  fs::path exe = Build(/*console=*/false);
  Unwritable locked(app_);
  ASSERT_TRUE(locked.Made()) << "chattr +i failed: the test needs an ext2/3/4 file system and "
                                "CAP_LINUX_IMMUTABLE to make a folder unwritable";
  ASSERT_FALSE(Shell("touch " + ShellQuote((app_ / "probe").string()) + " 2>/dev/null") == 0);

  Outcome run = RunStarted(exe, "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Recorded("main")) << run.record;
  EXPECT_FALSE(fs::exists(app_ / "stdout.log"));
  EXPECT_EQ(ReadWholeFile(user / "stdout.log"), "out line\n") << run.log;
  EXPECT_EQ(ReadWholeFile(user / "stderr.log"), "err line\n") << run.log;

  // No per-user folder either (a file stands in its place): the output is discarded and the
  // application still starts.
  fs::remove_all(user);
  WriteWholeFile(user, "not a folder");
  Outcome nowhere = RunStarted(exe, "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(nowhere.code, 0) << nowhere.log;
  EXPECT_TRUE(nowhere.Logged("output stdout discard")) << nowhere.log;
  EXPECT_TRUE(nowhere.Logged("output stderr discard")) << nowhere.log;
  EXPECT_TRUE(nowhere.Recorded("main"));
  fs::remove(user);

  // Only an explicit file may stop the start, and its message gives the system's reason.
  Outcome explicit_file = Run(app_ / "explicit.exe");
  EXPECT_EQ(explicit_file.code, 203) << explicit_file.log;
  EXPECT_TRUE(explicit_file.Logged("failure text Error writing to file/directory: " +
                                   WinPath(app_ / "stdout.log")))
      << explicit_file.log;
  size_t details = explicit_file.log.find("failure details ");
  ASSERT_NE(details, std::string::npos) << explicit_file.log;
  EXPECT_NE(explicit_file.log[details + 16], '\n') << "no system text";
}

TEST_F(LauncherScenario, WindowedLauncherStartedFromAConsoleWritesToIt) {
  Home(app_ / "jre", "17");
  fs::path exe = Build(/*console=*/false);
  // A terminal gives wine's cmd a console; the windowed launcher it starts writes there.
  fs::path typescript = dir_ / "typescript";
  std::string command = WineEnvironment() + "OSTREL_FAKE_JVM_PRINT=1 OSTREL_LAUNCHER_LOG=" +
                        ShellQuote(WinPath(dir_ / "launcher.log")) + " " OSTREL_WINE " cmd /c " +
                        ShellQuote(WinPath(exe));
  ASSERT_EQ(Shell("script -qec " + ShellQuote(command) + " " + ShellQuote(typescript.string()) +
                  " </dev/null >/dev/null 2>&1"),
            0);
  std::string log = ReadWholeFile(dir_ / "launcher.log");
  std::string screen = ReadWholeFile(typescript);
  EXPECT_NE(screen.find("out line"), std::string::npos) << screen << log;
  EXPECT_NE(screen.find("err line"), std::string::npos) << screen << log;
  EXPECT_FALSE(fs::exists(app_ / "stdout.log"));
  EXPECT_FALSE(fs::exists(app_ / "stderr.log"));
}

// One file for both streams, named two ways: through \\?\ and through a hard link. It is opened
// once, so neither stream truncates or overwrites the other's lines.
TEST_F(LauncherScenario, OneOutputFileNamedTwoWaysIsOpenedOnce) {
  Home(app_ / "jre", "17");
  WriteWholeFile(app_ / "out.log", "before\n");
  fs::create_hard_link(app_ / "out.log", app_ / "same.log");
  config_[CFG_STDOUT_TYPE] = config_[CFG_STDERR_TYPE] = "1";
  config_[CFG_STDOUT_FILE] = "out.log";
  for (const std::string& other :
       {"\\\\?\\" + WinPath(app_ / "out.log"), std::string("same.log")}) {
    SCOPED_TRACE(other);
    config_[CFG_STDERR_FILE] = other;
    Outcome run = Run(Build(), "", "OSTREL_FAKE_JVM_PRINT=1");
    EXPECT_EQ(run.code, 0) << run.log;
    EXPECT_EQ(ReadWholeFile(app_ / "out.log"), "out line\nerr line\n");
  }
}

// Numbers beyond 32 bits take the documented default instead of wrapping round to 0 or 1.
TEST_F(LauncherScenario, OverflowingNumbersTakeTheDefault) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK lib"}}));
  config_[CFG_EXTRACT_JARS_LOCAL] = "4294967296";                      // would be 0: the app folder
  config_[CFG_STDOUT_TYPE] = config_[CFG_STDERR_TYPE] = "4294967297";  // would be 1: a file
  Outcome run = Run(Build(), "", "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(ExtractionFolder(run).rfind("C:\\users\\", 0), 0u) << run.log;
  EXPECT_FALSE(fs::exists(app_ / "lib.jar"));
  EXPECT_EQ(run.out, "out line\n");
  EXPECT_EQ(run.err, "err line\n");
  EXPECT_FALSE(fs::exists(app_ / "stdout.log"));
}

// A ";" in the launcher's folder does not split its class path items: the extracted files reach
// the virtual machine whole (in their short form, which holds no ";").
TEST_F(LauncherScenario, SemicolonInTheLaunchersFolderKeepsTheClassPathWhole) {
  app_ = dir_ / "app;folder";
  fs::create_directories(app_);
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK lib"}}));
  WriteWholeFile(app_ / "app.jar", "PK app");
  for (const char* where : {"0", "1"}) {
    SCOPED_TRACE(where);
    config_[CFG_EXTRACT_JARS_LOCAL] = where;
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 0) << run.log;
    EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
    size_t found = 0;
    for (size_t at = 0; (at = run.record.find("classpath exists ", at)) != std::string::npos; ++at)
      ++found;
    EXPECT_EQ(found, 2u) << run.record;
  }
}

// Four launchers started together, three times over from an empty folder: every start extracts
// or finds the files in place, none fails, and no temporary file is left behind.
TEST_F(LauncherScenario, LaunchersStartedTogetherAllExtract) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", std::string(300000, 'a')},
                                            {"\\lib.jar", std::string(200000, 'b')}}));
  fs::path exe = Build();
  std::string folder = ExtractionFolder(Run(exe));
  ASSERT_FALSE(folder.empty());
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(HostPath(folder));
    std::string command;
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      command += "(" + WineEnvironment() +
                 "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(dir_ / ("log" + n))) +
                 " " OSTREL_WINE " " + ShellQuote(exe.string()) + " >/dev/null 2>&1; echo $? >" +
                 ShellQuote((dir_ / ("code" + n)).string()) + ") & ";
    }
    Shell(command + "wait");
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(ReadWholeFile(dir_ / ("code" + n)), "0\n")
          << "round " << round << " launcher " << n << "\n"
          << ReadWholeFile(dir_ / ("log" + n));
    }
    for (const auto& entry : fs::directory_iterator(HostPath(folder))) {
      EXPECT_EQ(entry.path().extension(), ".jar") << entry.path();
    }
    EXPECT_EQ(ReadWholeFile(HostPath(folder) / "app.jar"), std::string(300000, 'a'));
  }
}

// Two applications with the same main class never share their extraction folder.
TEST_F(LauncherScenario, EachLauncherHasItsOwnExtractionFolder) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK one"}}));
  config_[CFG_MAIN_CLASS] = Encode(std::string(300, 'M'));  // no limit from the folder's name
  fs::path first = Build();
  fs::rename(first, app_ / "first.exe");
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK two"}}));
  fs::path second = Build();
  Outcome one = Run(app_ / "first.exe"), two = Run(second);
  EXPECT_EQ(one.code, 0) << one.log;
  EXPECT_EQ(two.code, 0) << two.log;
  EXPECT_NE(ExtractionFolder(one), ExtractionFolder(two));
  EXPECT_EQ(ReadWholeFile(HostPath(ExtractionFolder(one)) / "lib.jar"), "PK one");
  EXPECT_EQ(ReadWholeFile(HostPath(ExtractionFolder(two)) / "lib.jar"), "PK two");
}

// The temporary folder is shared with other users: the launcher makes its folder its own and
// trusts what is there by size and time only then; it refuses a link in its place.
TEST_F(LauncherScenario, NothingInTheTemporaryFolderIsTrusted) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK genuine"}}));
  fs::path exe = Build();
  Outcome first = Run(exe);
  ASSERT_EQ(first.code, 0) << first.log;
  const fs::path folder = HostPath(ExtractionFolder(first));
  fs::remove_all(folder);
  Outcome created = Run(exe);
  EXPECT_TRUE(created.Logged("embedded trust size and time")) << created.log;
  EXPECT_TRUE(created.Logged("embedded written " + ExtractionFolder(first) + "\\app.jar"));

  // A folder someone else made (here: made outside wine, so it carries no owner-only access
  // list): a planted file of the same size and time is compared byte by byte and replaced.
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);
  WriteWholeFile(folder / "app.jar", "PK planted");  // the same size as "PK genuine"
  ASSERT_EQ(Shell("touch -d @1655526400 " + ShellQuote((folder / "app.jar").string())), 0);
  Outcome planted = Run(exe);
  EXPECT_EQ(planted.code, 0) << planted.log;
  EXPECT_TRUE(planted.Logged("embedded trust content")) << planted.log;
  EXPECT_TRUE(planted.Logged("embedded written " + ExtractionFolder(first) + "\\app.jar"))
      << planted.log;
  EXPECT_EQ(ReadWholeFile(folder / "app.jar"), "PK genuine");

  // A link in the folder's place is refused.
  fs::remove_all(folder);
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", folder);
  Outcome linked = Run(exe);
  EXPECT_EQ(linked.code, 203) << linked.log;
  EXPECT_TRUE(
      linked.Logged("failure text Error writing to file/directory: " + ExtractionFolder(first)))
      << linked.log;
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere/app.jar"));
  EXPECT_FALSE(linked.Recorded("main"));

  // A folder that belongs to another user is refused.
  fs::remove(folder);
  fs::create_directories(folder);
  ASSERT_EQ(chown(folder.c_str(), 4242, 4242), 0);
  Outcome foreign = Run(exe);
  EXPECT_EQ(foreign.code, 203) << foreign.log;
  EXPECT_NE(foreign.log.find("belongs to another user"), std::string::npos) << foreign.log;
  fs::remove_all(folder);
}

// Names Windows would not keep as written are refused before anything is extracted, and the
// message names the entry.
TEST_F(LauncherScenario, UnsafeEmbeddedNamesAreRefusedAndNamed) {
  Home(app_ / "jre", "17");
  config_[CFG_EXTRACT_JARS_LOCAL] = "0";
  for (const std::vector<std::pair<std::string, std::string>>& files :
       std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"\\ok.jar", "PK"}, {"\\NUL.jar", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\CON", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\a.jar.", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\a\x01.jar", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\OK.JAR", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\ok.jar.part", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\" + std::string(250, 'n') + ".jar", "PK"}}}) {
    const std::string name = files.back().first.substr(1);
    SCOPED_TRACE(name);
    archive_ = dir_ / "archive.bin";
    WriteWholeFile(archive_, EmbeddedArchive(files));
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 202) << run.log;
    EXPECT_NE(run.err.find(name.find('\x01') == std::string::npos ? name : "a"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(app_ / "ok.jar"));
    EXPECT_FALSE(run.Recorded("main"));
  }
}

// An entry time of 0 (which Windows reads as "leave unchanged") is stored as 1980-01-01, so the
// file is found unchanged on the next start.
TEST_F(LauncherScenario, EntryTimeWindowsCannotStoreGetsTheSubstitute) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  config_[CFG_EXTRACT_JARS_LOCAL] = "1";
  for (unsigned long long time : {0ULL, 0xFFFFFFFFFFFFFFF0ULL}) {
    SCOPED_TRACE(time);
    WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK " + std::to_string(time)}}, time));
    fs::path exe = Build();
    Outcome run = Run(exe);
    ASSERT_EQ(run.code, 0) << run.log;
    const fs::path jar = HostPath(ExtractionFolder(run)) / "app.jar";
    struct stat status;
    ASSERT_EQ(stat(jar.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 315532800);
    Outcome again = Run(exe);
    EXPECT_EQ(again.code, 0) << again.log;
    EXPECT_TRUE(again.Logged("embedded unchanged " + ExtractionFolder(run) + "\\app.jar"))
        << again.log;
  }
}

// A windowed launcher shows its failure in the error dialog; the dialog needs a display, so the
// test starts its own X server on a free display number and ends it afterwards.
TEST_F(LauncherScenario, WindowedLauncherShowsTheErrorDialog) {
  bool shown = false;
  fs::path log = dir_ / "launcher.log";
  {
    VirtualDisplay display;
    ASSERT_TRUE(display.Started());
    config_[CFG_JVM_MIN_VER] = "99";
    fs::path exe = Build(/*console=*/false);
    std::string env = WineEnvironment() + "DISPLAY=" + display.Name() +
                      " OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log));
    // The dialog waits for its user: the launcher runs in the background until it has shown it.
    Shell(env + " " + Launcher().wine + " " + ShellQuote(exe.string()) + " >" +
          ShellQuote((dir_ / "wine.txt").string()) + " 2>&1 &");
    // Up to 60 s: after the restart the session starts cold, which under emulation and a busy
    // machine has taken more than 20 s.
    for (int i = 0; i < 600 && !shown; ++i) {
      usleep(100000);
      shown = ReadWholeFile(log).find("dialog shown\n") != std::string::npos;
    }
  }
  std::string text = ReadWholeFile(log);
  EXPECT_TRUE(shown) << text;
  EXPECT_NE(
      text.find("failure text Unable to locate suitable Java Runtime (min 99) on this machine.\n"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          "dialog message Unable to locate suitable Java Runtime (min 99) on this machine.\n"),
      std::string::npos)
      << text;
}

// The libraries the image at exe imports, in upper case and sorted, as objdump lists them.
std::vector<std::string> ImportedLibraries(const fs::path& exe, const std::string& objdump,
                                           std::string* text) {
  fs::path dump = exe.parent_path() / "dump.txt";
  EXPECT_EQ(Shell(objdump + " -p " + ShellQuote(exe.string()) + " >" + ShellQuote(dump.string())),
            0);
  *text = ReadWholeFile(dump);
  std::istringstream lines(*text);
  std::vector<std::string> dlls;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("\tDLL Name: ", 0) != 0) continue;
    std::string upper;
    for (char c : line.substr(11)) {
      upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    dlls.push_back(upper);
  }
  std::sort(dlls.begin(), dlls.end());
  return dlls;
}

// The image of a 32-bit launcher: PE32, and only the system libraries the link line names.
TEST_F(LauncherScenario, ThirtyTwoBitLauncherLinksAgainstOnlyTheNamedLibraries) {
  std::string text;
  std::vector<std::string> dlls =
      ImportedLibraries(Build(false, "w32"), "i686-w64-mingw32-objdump", &text);
  EXPECT_NE(text.find("Magic\t\t\t010b\t(PE32)"), std::string::npos);
  EXPECT_NE(text.find("Subsystem\t\t00000002\t(Windows GUI)"), std::string::npos);
  EXPECT_FALSE(dlls.empty());
  for (const std::string& upper : dlls) {
    EXPECT_TRUE(upper == "KERNEL32.DLL" || upper == "USER32.DLL" || upper == "ADVAPI32.DLL" ||
                upper == "SHELL32.DLL" || upper == "MSVCRT.DLL" || upper == "GDI32.DLL" ||
                upper == "COMCTL32.DLL")
        << upper;
  }
}

// Every library a 64-bit launcher imports is loaded before it starts, whatever it does: only
// the two every start needs are imported; the others are loaded when a feature first calls them.
TEST_F(LauncherScenario, SixtyFourBitLauncherImportsOnlyKernel32AndMsvcrt) {
  for (bool console : {true, false}) {
    std::string text;
    EXPECT_EQ(ImportedLibraries(Build(console, "w64"), "x86_64-w64-mingw32-objdump", &text),
              (std::vector<std::string>{"KERNEL32.DLL", "MSVCRT.DLL"}))
        << (console ? "console" : "windowed");
  }
}

// The start-up objects take over hooks of the C run-time's start-up code that a launcher does not
// use. Each case links them with a stand-in for the runtime that does use one: an image that
// needs the pseudo-relocation pass (it reads msvcrt's _environ without declaring it imported)
// must stop at start-up, not run with unpatched addresses; one that needs the library's TLS or
// math-error code must not link at all, naming the hook.
struct StartUpHookCase {
  const char* name;
  const char* source;
  const char* link_error;  // null: links; then the exit code, or -1 for "stops at start-up"
  int code;
};

TEST_F(LauncherScenario, StartUpHooksServeOnlyWhatALauncherUses) {
  const StartUpHookCase cases[] = {
      {"imports no data", "int launcher_run(int w) { return 42; }\n", nullptr, 42},
      {"imports data undeclared",
       "extern char** _environ;\nint launcher_run(int w) { return _environ ? 42 : 43; }\n", nullptr,
       -1},
      {"registers a thread-key destructor",
       "int ___w64_mingwthr_add_key_dtor(unsigned long, void (*)(void*));\n"
       "int launcher_run(int w) { return ___w64_mingwthr_add_key_dtor(1, 0); }\n",
       "multiple definition of `__mingw_TLScallback'", 0},
      {"reports a math error",
       "void __mingw_raise_matherr(int, const char*, double, double, double);\n"
       "int launcher_run(int w) { __mingw_raise_matherr(1, \"f\", 0, 0, 0); return 42; }\n",
       "multiple definition of `__mingw_setusermatherr'", 0},
  };
  const fs::path tools = kStage / Launcher().toolchain;
  const std::string compiler =
      Launcher().bits == 64 ? "x86_64-w64-mingw32-gcc" : "i686-w64-mingw32-gcc";
  for (const StartUpHookCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path source = dir_ / "runtime.c", object = dir_ / "runtime.o", exe = app_ / "app.exe";
    fs::path errors = dir_ / "link.txt";
    fs::remove(exe);
    WriteWholeFile(source, c.source);
    ASSERT_EQ(Shell(compiler + " -O2 -c " + ShellQuote(source.string()) + " -o " +
                    ShellQuote(object.string())),
              0);
    std::string link = ShellQuote((tools / "ld.exe").string()) + " -Bstatic -s --gc-sections -o " +
                       ShellQuote(exe.string()) + " " + ShellQuote((tools / "c.o").string()) + " " +
                       ShellQuote(object.string());
    for (const char* start : {"crt2.o", "crtbegin.o", "crtend.o"}) {
      link += " " + ShellQuote((tools / start).string());
    }
    link += " -L" + ShellQuote(tools.string()) +
            " -lmingw32 -lgcc -lmoldname -lmingwex -lmsvcrt -lkernel32 2>" +
            ShellQuote(errors.string());
    int linked = Shell(link);
    if (c.link_error) {
      EXPECT_NE(linked, 0);
      EXPECT_NE(ReadWholeFile(errors).find(c.link_error), std::string::npos)
          << ReadWholeFile(errors);
      continue;
    }
    ASSERT_EQ(linked, 0) << ReadWholeFile(errors);
    Outcome outcome = Run(exe);
    if (c.code < 0) {
      EXPECT_TRUE(outcome.code != 42 && outcome.code != 43) << outcome.code;
    } else {
      EXPECT_EQ(outcome.code, c.code);
    }
  }
}

// The Windows installation (make windows) under wine64: its ostrelc.exe with its own windres.exe,
// ld.exe, cpp.exe and unzip.exe builds the launchers the Linux generator builds.
class WindowsHostScenario : public LauncherScenario {
 protected:
  void SetUp() override {
    LauncherScenario::SetUp();
    ASSERT_TRUE(fs::exists(kWindowsInstall / "ostrelc.exe"))
        << kWindowsInstall << " is missing: `make windows` assembles it";
  }

  // An executable JAR in folder: the class dé.Mäin and the manifest's Class-Path value.
  void MakeJar(const fs::path& folder, const std::string& classPath) {
    fs::path source = dir_ / "src/d\xc3\xa9/M\xc3\xa4in.java";
    WriteWholeFile(source,
                   "package d\xc3\xa9;\npublic class M\xc3\xa4in {\n"
                   "  public static void main(String[] args) {}\n}\n");
    WriteWholeFile(dir_ / "manifest.txt",
                   "Main-Class: d\xc3\xa9.M\xc3\xa4in\nClass-Path: " + classPath + "\n");
    ASSERT_EQ(Shell(OSTREL_JAVAC " -encoding UTF-8 -d " + ShellQuote((dir_ / "classes").string()) +
                    " " + ShellQuote(source.string())),
              0);
    fs::create_directories(folder);
    ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote((folder / "app.jar").string()) + " " +
                    ShellQuote((dir_ / "manifest.txt").string()) + " -C " +
                    ShellQuote((dir_ / "classes").string()) + " ."),
              0);
  }

  // Runs a generator in folder with the arguments (already quoted for the shell): the Linux
  // ostrelc, or the Windows one under wine64. Returns the exit code; output gets what it printed.
  int Generate(bool windows, const fs::path& folder, const std::string& arguments,
               std::string& output) {
    fs::path printed = dir_ / "generator.txt";
    std::string program = windows ? WineEnvironment() + OSTREL_WINE " " +
                                        ShellQuote((kWindowsInstall / "ostrelc.exe").string())
                                  : std::string(OSTREL_OSTRELC);
    int code = Shell("cd " + ShellQuote(folder.string()) + " && " + program + " " + arguments +
                     " >" + ShellQuote(printed.string()) + " 2>&1 </dev/null");
    output = ReadWholeFile(printed);
    return code;
  }

  // A launcher without what differs between two links of the same inputs: the time of the link
  // (the COFF header's TimeDateStamp) and the image checksum (the optional header's CheckSum).
  static std::string WithoutTimeAndChecksum(std::string image) {
    if (image.size() < 0x40) return image;
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<unsigned char>(image[at])) |
             static_cast<uint32_t>(static_cast<unsigned char>(image[at + 1])) << 8 |
             static_cast<uint32_t>(static_cast<unsigned char>(image[at + 2])) << 16 |
             static_cast<uint32_t>(static_cast<unsigned char>(image[at + 3])) << 24;
    };
    size_t pe = u32(0x3C);
    const size_t timeDateStamp = pe + 8, checkSum = pe + 24 + 64;
    if (checkSum + 4 > image.size()) return image;
    image.replace(timeDateStamp, 4, 4, '\0');
    image.replace(checkSum, 4, 4, '\0');
    return image;
  }

  static void DeleteTraceSetting() {
    Shell(WineEnvironment() + OSTREL_WINE
          " reg delete 'HKCU\\Software\\Tarnwick\\Korvane' /f >/dev/null 2>&1");
  }

  const fs::path kWindowsInstall = OSTREL_WINDOWS_INSTALL;
};

// The same JAR through both generators: both launchers are byte for byte the same apart from the
// link time and the checksum; the Windows generator's 64-bit launcher then starts the JAR's class.
TEST_F(WindowsHostScenario, WindowsGeneratorBuildsTheLinuxGeneratorsLaunchers) {
  const fs::path onLinux = dir_ / "linux", onWindows = dir_ / "windows";
  MakeJar(onLinux, "lib/a.jar");
  fs::create_directories(onWindows);
  fs::copy_file(onLinux / "app.jar", onWindows / "app.jar");
  std::string output;
  ASSERT_EQ(Generate(false, onLinux, "build --x64 app.jar", output), 0) << output;
  ASSERT_EQ(Generate(true, onWindows, "build --x64 app.jar", output), 0) << output;
  EXPECT_NE(output.find("Korvane executable generated: " + WinPath(onWindows / "app-x64.exe")),
            std::string::npos)
      << output;
  for (const char* launcher : {"app.exe", "app-x64.exe"}) {
    SCOPED_TRACE(launcher);
    std::string fromLinux = ReadWholeFile(onLinux / launcher);
    std::string fromWindows = ReadWholeFile(onWindows / launcher);
    ASSERT_FALSE(fromLinux.empty());
    ASSERT_EQ(fromLinux.size(), fromWindows.size());
    EXPECT_TRUE(WithoutTimeAndChecksum(fromLinux) == WithoutTimeAndChecksum(fromWindows));
  }

  Home(onWindows / "jre", "17.0.2");
  Outcome run = RunStarted(onWindows / "app-x64.exe", "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("config 1004 app.jar;lib/a.jar")) << run.log;
  EXPECT_TRUE(run.Recorded("findclass d\xc3\xa9/M\xc3\xa4in")) << run.record;
}

// The trace setting under HKCU\Software\Tarnwick\Korvane names the file every tool run of the
// Windows generator is written to.
TEST_F(WindowsHostScenario, TraceFileIsNamedInTheRegistry) {
  MakeJar(app_, "");
  const fs::path trace = dir_ / "trace.txt";
  RegAdd("HKCU\\Software\\Tarnwick\\Korvane", "TraceFile", WinPath(trace));
  std::string output;
  int code = Generate(true, app_, "build --x64 app.jar", output);
  DeleteTraceSetting();
  ASSERT_EQ(code, 0) << output;
  const std::string tools = WinPath(kWindowsInstall / "w64");
  std::string text = ReadWholeFile(trace);
  // The last compile and link: the 64-bit one, resource compiler then linker.
  EXPECT_EQ(text.rfind("cmd: [" + tools + "\\windres.exe] windres.exe \"--preprocessor=" + tools +
                           "\\cpp.exe\" --use-temp-file ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("cmd: [" + tools + "\\ld.exe] -Bstatic -s --gc-sections "), std::string::npos)
      << text;
}

// A JAR in a folder whose name no ANSI code page holds builds under wine64, and its class path
// reaches the launcher unchanged and the runtime as names of the files it lists.
TEST_F(WindowsHostScenario, JarInANonAsciiFolderKeepsItsClassPath) {
  app_ = dir_ / "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80 \xc3\xbc";  // Пример ü
  MakeJar(app_, "lib/\xc3\xbc.jar");
  WriteWholeFile(app_ / "lib/\xc3\xbc.jar", "jar");
  std::string output;
  ASSERT_EQ(Generate(true, app_, "build --x64 app.jar", output), 0) << output;
  Home(app_ / "jre", "17.0.2");
  Outcome run = Run(app_ / "app-x64.exe");
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_TRUE(run.Logged("config 1004 app.jar;lib/\xc3\xbc.jar")) << run.log;
  EXPECT_NE(run.record.find("classpath exists "), std::string::npos) << run.record;
  EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
  EXPECT_TRUE(run.Recorded("findclass d\xc3\xa9/M\xc3\xa4in")) << run.record;
}

// What the Windows generator must refuse before it builds anything, where its host can make the
// fault worse: a file a script line could pull in, and names that differ from an input only in
// letter case, which Windows takes for the same file. Nothing is written, no input is replaced.
TEST_F(WindowsHostScenario, WindowsGeneratorRefusesWhatWouldChangeTheScriptOrReplaceAnInput) {
  MakeJar(app_, "");
  WriteWholeFile(app_ / "lib.jar", ReadWholeFile(app_ / "app.jar"));
  struct Case {
    const char* name;
    std::string project;  // written as p.toml
    const char* fault;
  };
  const std::vector<Case> cases = {
      {"a service description that would end its string and add a resource",
       "[app]\njar = \"app.jar\"\n[service]\nname = \"Svc\"\n"
       "description = \"x\\nEND\\n77 RCDATA C:\\\\windows\\\\win.ini\\nSTRINGTABLE\\nBEGIN\\n3000 "
       "\"\n",
       "service.description: must not hold the control character U+000A"},
      {"the launcher named as the project file",
       "[app]\njar = \"app.jar\"\n[output]\nexe = \"p.toml\"\n",
       "the launcher would replace an input"},
      {"the launcher named as the JAR in other letter case",
       "[app]\njar = \"app.jar\"\n[output]\nexe = \"APP.JAR\"\n",
       "the launcher would replace an input"},
      {"the launcher named as an embedded JAR",
       "[app]\njar = \"app.jar\"\n[output]\nexe = \"Lib.Jar\"\n[embed]\njars = [\"lib.jar\"]\n",
       "the launcher would replace an input"},
      {"both launchers under one name",
       "[app]\njar = \"app.jar\"\n[output]\nx64 = true\nexe = \"same.exe\"\nexe64 = \"SAME.exe\"\n",
       "one launcher would replace the other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(app_ / "p.toml", c.project);
    const std::string jar = ReadWholeFile(app_ / "app.jar"), lib = ReadWholeFile(app_ / "lib.jar");
    std::string output;
    EXPECT_EQ(Generate(true, app_, "build p.toml", output), 2) << output;
    EXPECT_NE(output.find(c.fault), std::string::npos) << output;
    EXPECT_EQ(ReadWholeFile(app_ / "p.toml"), c.project);
    EXPECT_TRUE(ReadWholeFile(app_ / "app.jar") == jar);
    EXPECT_TRUE(ReadWholeFile(app_ / "lib.jar") == lib);
    for (const auto& entry : fs::directory_iterator(app_)) {
      EXPECT_NE(entry.path().extension(), ".exe") << entry.path();
    }
  }
}

// Texts that the settings take though they look like script syntax reach the resources the same
// through the Windows resource compiler as through the Linux one: quotes, backslashes, a
// trailing backslash, "#include", tabs and line breaks in a message, letters of several scripts.
TEST_F(WindowsHostScenario, HostileTextsTheSettingsTakeBuildTheSameLauncherOnBothHosts) {
  const fs::path onLinux = dir_ / "linux", onWindows = dir_ / "windows";
  MakeJar(onLinux, "");
  fs::create_directories(onWindows);
  fs::copy_file(onLinux / "app.jar", onWindows / "app.jar");
  const std::string project =
      "[app]\njar = \"app.jar\"\n[output]\nx86 = false\nx64 = true\n"
      "[service]\nname = \"S \\\"q\\\" \\\\ end\\\\\"\n"
      "description = \"#include \\\"app.jar\\\" Gr\u00fc\u00dfe \u65e5 \U0001F600\"\n"
      "[messages.en-US]\n1 = \"line\\none\\ttab\\r\\\\ \\\"\\\"\"\n";
  WriteWholeFile(onLinux / "p.toml", project);
  WriteWholeFile(onWindows / "p.toml", project);
  std::string output;
  ASSERT_EQ(Generate(false, onLinux, "build p.toml", output), 0) << output;
  ASSERT_EQ(Generate(true, onWindows, "build p.toml", output), 0) << output;
  std::string fromLinux = ReadWholeFile(onLinux / "app-x64.exe");
  ASSERT_FALSE(fromLinux.empty());
  EXPECT_TRUE(WithoutTimeAndChecksum(fromLinux) ==
              WithoutTimeAndChecksum(ReadWholeFile(onWindows / "app-x64.exe")));
}

// The Windows generator's --print-config is a project file too: built from it, the launcher is
// the one the flags build, apart from the link time and the checksum.
TEST_F(WindowsHostScenario, PrintedConfigOfTheWindowsGeneratorBuildsTheSameLauncher) {
  MakeJar(app_, "lib/a.jar");
  const std::string flags =
      "--x64-only --console '--jvm-option=-Dhttp.nonProxyHosts=localhost|127.0.0.1' "
      "--service 'Ledger Svc'";
  std::string output;
  ASSERT_EQ(Generate(true, app_, "build app.jar " + flags, output), 0) << output;
  const std::string direct = ReadWholeFile(app_ / "app-x64.exe");
  ASSERT_FALSE(direct.empty());
  fs::remove(app_ / "app-x64.exe");
  ASSERT_EQ(Generate(true, app_, "build app.jar --print-config " + flags, output), 0) << output;
  ASSERT_EQ(output.rfind("# Korvane Ostrel project file", 0), 0u) << output;
  WriteWholeFile(app_ / "printed.toml", output);
  ASSERT_EQ(Generate(true, app_, "build printed.toml", output), 0) << output;
  EXPECT_TRUE(WithoutTimeAndChecksum(ReadWholeFile(app_ / "app-x64.exe")) ==
              WithoutTimeAndChecksum(direct));
}

// The user's option files come after the built-in options, the per-user one last; blanks inside
// a line stay, comments and blank lines go, variables are expanded.
TEST_F(LauncherScenario, UserOptionFilesComeAfterTheBuiltInOptions) {
  Home(app_ / "jre", "17");
  config_[CFG_JVM_OPTIONS] = "-Xmx256m -Dsource=built-in";
  WriteWholeFile(app_ / "app.vmoptions",
                 "\xEF\xBB\xBF# options of this installation\r\n-Xmx512m\r\n\r\n"
                 "  -Dtitle=My App  \r\n-Dlogs=%OSTREL_TEST_DIR%\\logs\r\n"
                 "--add-opens java.base/java.lang=ALL-UNNAMED\r\n");
  fs::create_directories(UserFolder());
  WriteWholeFile(UserFolder() / "app.vmoptions", "-Xmx1g\n-Dsource=user\n");
  Outcome run = Run(Build(), "", "OSTREL_TEST_DIR='D:\\data'");
  fs::remove(UserFolder() / "app.vmoptions");
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_NE(run.record.find("option -Xmx256m\noption -Dsource=built-in\noption -Xmx512m\n"
                            "option -Dtitle=My App\noption -Dlogs=D:\\data\\logs\n"
                            "option --add-opens=java.base/java.lang=ALL-UNNAMED\n"
                            "option -Xmx1g\noption -Dsource=user\noption -Dsun.java.command="),
            std::string::npos)
      << run.record;
  EXPECT_TRUE(run.Logged("vmoptions read " + WinPath(app_ / "app.vmoptions"))) << run.log;
  EXPECT_TRUE(run.Logged("vmoptions read " + UserFolderWindows() + "\\app.vmoptions")) << run.log;
}

// A file that cannot be read whole is left out whole, named in the log and on standard error (a
// windowed launcher's automatic output file when it has no console); the other file and the
// start go on.
TEST_F(LauncherScenario, UserOptionFileThatCannotBeReadIsLeftOutWhole) {
  Home(app_ / "jre", "17");
  fs::create_directories(UserFolder());
  struct Case {
    const char* name;
    std::string beside, user;
    const char* logged;  // what the log says after naming the file beside the launcher
    const char* warned;  // why, on standard error
  };
  const fs::path beside = app_ / "app.vmoptions";
  for (const Case& c : std::vector<Case>{
           {"Latin1", "-Dgood=1\n-Dcity=K\xF6ln\n", "-Duser=1\n",
            "vmoptions problem not UTF-8\nvmoptions line 2\n", "not UTF-8 (line 2)"},
           {"Utf16",
            std::string("\xFF\xFE-\0D\0x\0=\0"
                        "1\0",
                        12),
            "-Duser=1\n", "vmoptions problem a zero byte\nvmoptions line 1\n",
            "a zero byte (line 1)"},
           {"ZeroByte", std::string("-Dgood=1\r\n-Da\0b\r\n", 17), "-Duser=1\n",
            "vmoptions problem a zero byte\nvmoptions line 2\n", "a zero byte (line 2)"},
           {"Folder", "", "-Duser=1\n", "vmoptions problem cannot be read\n", "cannot be read"},
       }) {
    fs::remove_all(beside);
    if (std::string(c.name) == "Folder") {
      fs::create_directories(beside / "inside");
    } else {
      WriteWholeFile(beside, c.beside);
    }
    WriteWholeFile(UserFolder() / "app.vmoptions", c.user);
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 0) << c.name << "\n" << run.log;
    EXPECT_NE(run.log.find("vmoptions refused " + WinPath(beside) + "\n" + c.logged),
              std::string::npos)
        << c.name << "\n"
        << run.log;
    EXPECT_FALSE(run.Recorded("option -Dgood=1")) << c.name << "\n" << run.record;
    EXPECT_NE(run.record.find("option -Duser=1\noption -Dsun.java.command="), std::string::npos)
        << c.name << "\n"
        << run.record;
    EXPECT_NE(
        run.err.find("The option file " + WinPath(beside) + " is ignored: " + c.warned + ".\r\n"),
        std::string::npos)
        << c.name << "\n"
        << run.err;
  }
  fs::remove(UserFolder() / "app.vmoptions");
  // Started as Explorer starts it, a windowed launcher says so in its standard-error file.
  fs::remove_all(beside);
  WriteWholeFile(beside, "-Dcity=K\xF6ln\n");
  Outcome windowed = RunStarted(Build(false));
  EXPECT_EQ(windowed.code, 0) << windowed.log;
  EXPECT_NE(
      ReadWholeFile(app_ / "stderr.log")
          .find("The option file " + WinPath(beside) + " is ignored: not UTF-8 (line 1).\r\n"),
      std::string::npos)
      << windowed.log;
}

// Two starts of a single-instance launcher at once: exactly one application runs, the other
// start shows message 1. Another launcher path is another application, and once the first ends
// the launcher starts again.
TEST_F(LauncherScenario, SingleInstanceLetsOneApplicationRun) {
  Home(app_ / "jre", "17");
  config_[CFG_SINGLE_INSTANCE] = "1";
  fs::path exe = Build();
  fs::copy_file(exe, app_ / "other.exe");
  const fs::path go = dir_ / "go", record = dir_ / "starts.txt";
  std::string environment = WineEnvironment() +
                            "OSTREL_FAKE_JVM_RECORD=" + ShellQuote(WinPath(record)) +
                            " OSTREL_FAKE_JVM_WAIT=" + ShellQuote(WinPath(go)) + " ";
  std::string command;
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i);
    command += "(" + environment +
               "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(dir_ / ("log" + n))) + " " +
               Launcher().wine + " " + ShellQuote(exe.string()) + " >/dev/null 2>" +
               ShellQuote((dir_ / ("err" + n)).string()) + " </dev/null; echo $? >" +
               ShellQuote((dir_ / ("code" + n)).string()) + ") & ";
  }
  Shell(command);
  // The second start ends at once; the first waits for the go file.
  int ended = -1;
  for (int i = 0; i < 1200 && ended < 0; ++i) {
    usleep(100000);
    for (int n = 0; n < 2 && ended < 0; ++n) {
      if (fs::exists(dir_ / ("code" + std::to_string(n)))) ended = n;
    }
  }
  ASSERT_GE(ended, 0);
  usleep(200000);
  const std::string second = std::to_string(ended), first = std::to_string(1 - ended);
  EXPECT_EQ(ReadWholeFile(dir_ / ("code" + second)), "201\n");
  EXPECT_NE(ReadWholeFile(dir_ / ("err" + second))
                .find("An instance of this program is already running."),
            std::string::npos)
      << ReadWholeFile(dir_ / ("err" + second));
  EXPECT_FALSE(fs::exists(dir_ / ("code" + first))) << "the first application still runs";
  // Another launcher path runs beside it.
  Outcome other = Run(app_ / "other.exe", "", "OSTREL_FAKE_JVM_WAIT=" + ShellQuote(WinPath(dir_)));
  EXPECT_EQ(other.code, 0) << other.log;
  WriteWholeFile(go, "");
  for (int i = 0; i < 1200 && !fs::exists(dir_ / ("code" + first)); ++i) usleep(100000);
  EXPECT_EQ(ReadWholeFile(dir_ / ("code" + first)), "0\n");
  std::string starts = ReadWholeFile(record);
  size_t mains = 0;
  for (size_t at = 0; (at = starts.find("main\n", at)) != std::string::npos; ++at) ++mains;
  EXPECT_EQ(mains, 1u) << starts;
  // The name is released with the first instance.
  Outcome again = Run(exe);
  EXPECT_EQ(again.code, 0) << again.log;
  EXPECT_TRUE(again.Logged("instance first")) << again.log;
}

// With 1013 = 2 a second start restores the running application's minimized window, brings it
// to the front and ends with 0, without starting the application again.
TEST_F(LauncherScenario, SingleInstanceBringsTheRunningApplicationToTheFront) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  Home(app_ / "jre", "17");
  config_[CFG_SINGLE_INSTANCE] = "2";
  fs::path exe = Build();
  const fs::path go = dir_ / "go", record = dir_ / "starts.txt";
  // The session's desktop belongs to its first program: start one with the display.
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1; " + WineEnvironment() +
        "wineserver -w");
  Shell("(" + WineEnvironment() + "DISPLAY=" + display.Name() + " OSTREL_FAKE_JVM_RECORD=" +
        ShellQuote(WinPath(record)) + " OSTREL_FAKE_JVM_WAIT=" + ShellQuote(WinPath(go)) +
        " OSTREL_FAKE_JVM_WINDOW=1 " + Launcher().wine + " " + ShellQuote(exe.string()) +
        " >/dev/null 2>&1 </dev/null; echo $? >" + ShellQuote((dir_ / "code").string()) + ") &");
  ASSERT_TRUE(AppearsIn(record, "window minimized\n", 60)) << ReadWholeFile(record);
  Outcome second = Run(exe, "", "DISPLAY=" + display.Name());
  EXPECT_EQ(second.code, 0) << second.log;
  EXPECT_TRUE(second.Logged("instance already running")) << second.log;
  EXPECT_NE(second.log.find("instance window of process "), std::string::npos) << second.log;
  EXPECT_TRUE(AppearsIn(record, "window restored\n", 10)) << ReadWholeFile(record);
  EXPECT_TRUE(AppearsIn(record, "window in front\n", 10)) << ReadWholeFile(record);
  WriteWholeFile(go, "");
  EXPECT_TRUE(AppearsIn(dir_ / "code", "0\n", 60));
  std::string starts = ReadWholeFile(record);
  EXPECT_EQ(starts.find("main\n"), starts.rfind("main\n")) << starts;
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1");
}

// Without a suitable runtime, the details list every candidate with where it came from and why
// it was passed over, and a console launcher names the download page.
TEST_F(LauncherScenario, NoJavaReportNamesEachCandidateItsSourceAndTheDownloadPage) {
  Home(app_ / "jre", "17");
  fs::create_directories(dir_ / "empty home");
  RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JDK\\21", "JavaHome", WinPath(dir_ / "gone"));
  config_[CFG_JVM_MIN_VER] = "99";
  config_[CFG_JVM_SEARCH_ORDER] = "013";
  config_[CFG_DOWNLOAD_PAGE] = "https://example.com/java?v=99";
  Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(dir_ / "empty home")));
  EXPECT_EQ(run.code, 204) << run.log;
  const std::string expected =
      "Unable to locate suitable Java Runtime (min 99) on this machine.\r\n"
      "Java runtimes looked at:\r\n"
      "bundled: " +
      JvmOf(app_ / "jre") +
      "\r\n    version 17 is below 99\r\n"
      "JAVA_HOME: " +
      WinPath(dir_ / "empty home") +
      "\r\n    no jvm.dll below this folder\r\n"
      "registry HKLM\\SOFTWARE\\JavaSoft\\JDK\\21: " +
      WinPath(dir_ / "gone") + "\r\n    no jvm.dll below this folder\r\n";
  EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Download page: https://example.com/java?v=99"), std::string::npos)
      << run.err;
  EXPECT_NE(run.log.find("failure details Java runtimes looked at:\r\n"), std::string::npos)
      << run.log;

  // Only an https address may be offered.
  config_[CFG_DOWNLOAD_PAGE] = "http://example.com/java";
  Outcome refused = Run(Build());
  EXPECT_EQ(refused.code, 202) << refused.log;
  EXPECT_NE(refused.err.find("The Java download page in the launcher's configuration (id 1014), "
                             "\"http://example.com/java\", is not an https address."),
            std::string::npos)
      << refused.err;
}

// A windowed launcher asks in a message box whether to open the download page.
TEST_F(LauncherScenario, WindowedLauncherOffersTheDownloadPage) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  config_[CFG_JVM_MIN_VER] = "99";
  config_[CFG_DOWNLOAD_PAGE] = "https://example.com/java";
  fs::path exe = Build(/*console=*/false);
  fs::path log = dir_ / "launcher.log";
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1; " + WineEnvironment() +
        "wineserver -w");
  Shell(WineEnvironment() + "DISPLAY=" + display.Name() +
        " OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log)) + " " + Launcher().wine + " " +
        ShellQuote(exe.string()) + " >/dev/null 2>&1 &");
  bool shown = AppearsIn(log, "dialog shown\n", 60);
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1");
  std::string text = ReadWholeFile(log);
  EXPECT_TRUE(shown) << text;
  // The question box, not the error dialog (which logs its message first).
  EXPECT_EQ(text.find("dialog message"), std::string::npos) << text;
  EXPECT_EQ(text.find("download page opened"), std::string::npos) << "only on Yes\n" << text;
}

// The splash screen, bitmap 1, under an X server: shown from the start, closed when the
// application's window appears, when its time-out passes, or before a failure is reported. The
// test runtime's main watches the splash window from inside the launcher's process.
struct SplashCase {
  const char* name;
  const char* watch;
  const char* timeout;
  const char* mode;      // OSTREL_FAKE_JVM_SPLASH
  const char* min_java;  // "99" makes the start fail
  const char* end;       // the reason the launcher logs
  const char* recorded;  // what the test runtime recorded last
};

class Splash : public LauncherScenario, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(Splash, ClosesWhenItsTimeComes) {
  const SplashCase& c = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  Home(app_ / "jre", "17");
  // 24 bits without alpha: shown as an opaque window.
  bitmap_ = dir_ / "splash.bmp";
  ASSERT_EQ(Shell("convert -size 60x40 xc:'#3080c0' -type TrueColor BMP3:" +
                  ShellQuote(bitmap_.string())),
            0);
  config_[CFG_SPLASH_WATCH] = c.watch;
  config_[CFG_SPLASH_TIMEOUT] = c.timeout;
  config_[CFG_JVM_MIN_VER] = c.min_java;
  Outcome run = Run(Build(), "", "DISPLAY=" + display.Name() + " OSTREL_FAKE_JVM_SPLASH=" + c.mode);
  EXPECT_TRUE(run.Logged("splash shown")) << run.log;
  EXPECT_TRUE(run.Logged(std::string("splash end ") + c.end)) << run.log;
  if (std::string(c.min_java) == "99") {
    EXPECT_EQ(run.code, 204);
    EXPECT_LT(run.log.find("splash end"), run.log.find("failure 4")) << "closed before the report";
    return;
  }
  EXPECT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_TRUE(run.Recorded("splash shown")) << run.record;
  EXPECT_NE(run.record.find(c.recorded), std::string::npos) << run.record;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, Splash,
    ::testing::Values(
        SplashCase{"ApplicationWindow", "1", "60", "window", "1.2", "application window",
                   "splash gone after"},
        SplashCase{"TimeOut", "1", "3", "wait", "1.2", "timed out", "splash gone after"},
        // Not watched: the application's window leaves it shown until its time-out.
        SplashCase{"NotWatched", "0", "4", "window", "1.2", "timed out", "splash gone after"},
        SplashCase{"FailureToStart", "1", "0", "wait", "99", "closed", ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The image a JAR's manifest names as SplashScreen-Image, half transparent at its border,
// becomes a 32-bit bitmap with alpha: the launcher shows it centred before the virtual machine
// starts. A screenshot taken meanwhile shows it at the screen's centre, blended by its alpha.
TEST_F(LauncherScenario, SplashFromTheJarsManifestIsShownCentredWithAlpha) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Started());
  fs::path classes = dir_ / "classes";
  fs::create_directories(classes / "img");
  ASSERT_EQ(Shell("convert -size 200x120 xc:'rgba(255,255,255,0.5)' -fill '#d04010' -draw "
                  "'rectangle 20,20 179,99' -strip PNG32:" +
                  ShellQuote((classes / "img/splash.png").string())),
            0);
  WriteWholeFile(dir_ / "manifest.txt",
                 "Main-Class: demo.Main\nSplashScreen-Image: img/splash.png\n");
  ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote((app_ / "app.jar").string()) + " " +
                  ShellQuote((dir_ / "manifest.txt").string()) + " -C " +
                  ShellQuote(classes.string()) + " ."),
            0);
  ASSERT_EQ(
      Shell("cd " + ShellQuote(app_.string()) + " && " OSTREL_OSTRELC " build --x64 app.jar >" +
            ShellQuote((dir_ / "ostrelc.txt").string()) + " 2>&1"),
      0)
      << ReadWholeFile(dir_ / "ostrelc.txt");
  EXPECT_NE(ReadWholeFile(dir_ / "ostrelc.txt").find("Processing splash screen ..."),
            std::string::npos);
  Home(app_ / "jre", "17.0.2");
  fs::path exe = app_ / (Launcher().bits == 32 ? "app.exe" : "app-x64.exe");
  fs::path record = dir_ / "record.txt", log = dir_ / "launcher.log";
  Shell(WineEnvironment() + "DISPLAY=" + display.Name() +
        " OSTREL_FAKE_JVM_SPLASH=hold OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log)) +
        " OSTREL_FAKE_JVM_RECORD=" + ShellQuote(WinPath(record)) + " " + Launcher().wine + " " +
        ShellQuote(exe.string()) + " >/dev/null 2>&1 &");
  bool shown = false;
  for (int i = 0; i < 600 && !shown; ++i) {
    usleep(100000);
    shown = ReadWholeFile(record).find("splash shown\n") != std::string::npos;
  }
  ASSERT_TRUE(shown) << ReadWholeFile(log) << ReadWholeFile(record);
  fs::path screenshot = dir_ / "splash-screenshot.png";
  ASSERT_EQ(Shell("import -display " + display.Name() + " -window root " +
                  ShellQuote(screenshot.string())),
            0);
  // The image lies at (412, 324) to (611, 443). Its middle is opaque; its border, white at half
  // alpha, darkens to grey over the black screen; outside it the screen is untouched.
  std::string pixels = testing_support::CommandOutput(
      "convert " + ShellQuote(screenshot.string()) +
      " -format '%[pixel:p{512,384}] %[pixel:p{417,329}] %[pixel:p{411,329}]' info:");
  EXPECT_EQ(pixels, "srgb(208,64,16) srgb(127,127,127) srgb(0,0,0)");
  bool ended = false;
  for (int i = 0; i < 300 && !ended; ++i) {
    usleep(100000);
    ended = ReadWholeFile(log).find("splash end") != std::string::npos;
  }
  EXPECT_TRUE(ended);
  EXPECT_NE(ReadWholeFile(log).find("splash shown with alpha\n"), std::string::npos)
      << ReadWholeFile(log);
}

// The launcher as a service of wine's service manager (services.exe in the prefix). Wine ends its
// service processes with the session, when the last other program ends, and gives them only the
// system's environment: a keeper program (cmd reading a FIFO) holds the session open, and the
// launcher's log is named in the system environment of the registry for the scenario. The test
// runtime takes its record file and its service behaviour from options (fake_jvm/jvm.c). The
// service and the registry value are removed on every path and the session is ended, so that no
// service process outlives the scenario and no later session starts it.
class ServiceScenario : public LauncherScenario {
 protected:
  void SetUp() override {
    LauncherScenario::SetUp();
    name_ = "OstrelTest" + std::to_string(getpid());
    config_[CFG_SERVICE_NAME] = name_;
    config_[CFG_SERVICE_DESC] = "Ostrel test service";
    config_[CFG_INSTALL_CMD] = "-install";
    config_[CFG_UNINSTALL_CMD] = "-uninstall";
    config_[CFG_SERVICE_MODE_ARG] = "-startlauncherinservicemode";
    service_log_ = dir_ / "service.log";
    ASSERT_EQ(Wine("reg add " + ShellQuote(kSystemEnvironment) + " /v OSTREL_LAUNCHER_LOG /d " +
                   ShellQuote(WinPath(service_log_)) + " /f"),
              0);
    EndSession();
    fs::path fifo = dir_ / "keeper.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Shell(WineEnvironment() + OSTREL_WINE " cmd <" + ShellQuote(fifo.string()) +
          " >/dev/null 2>&1 &");
    keeper_ = open(fifo.c_str(), O_WRONLY);  // waits until the keeper reads it
    ASSERT_GE(keeper_, 0);
    // Wine's service manager starts its own services when the session begins, each through a
    // control pipe that any process calling StartServiceCtrlDispatcher may take: a launcher
    // started in service mode meanwhile would be taken for one of them.
    for (const char* own : {"Eventlog", "PlugPlay"}) ASSERT_TRUE(WaitUntilRunning(own)) << own;
  }
  bool WaitUntilRunning(const std::string& service) {
    fs::path out = dir_ / "query.txt";
    for (int i = 0; i < 60; ++i) {
      Wine("sc query " + service, out.string());
      if (ReadWholeFile(out).find("RUNNING") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
  }
  void TearDown() override {
    Wine("sc delete " + name_);
    Wine("reg delete " + ShellQuote(kSystemEnvironment) + " /v OSTREL_LAUNCHER_LOG /f");
    if (keeper_ >= 0) close(keeper_);
    EndSession();
  }
  static void EndSession() {
    Shell(WineEnvironment() + "wineserver -k </dev/null >/dev/null 2>&1");
    Shell(WineEnvironment() + "wineserver -w </dev/null >/dev/null 2>&1");
  }
  int Wine(const std::string& command, const std::string& output = "/dev/null") {
    return Shell(WineEnvironment() + OSTREL_WINE " " + command + " </dev/null >" +
                 ShellQuote(output) + " 2>&1");
  }
  std::string Registry(const std::string& key) {
    fs::path out = dir_ / "reg.txt";
    Wine("reg query " + ShellQuote(key) + " /s", out.string());
    return ReadWholeFile(out);
  }
  // Waits up to `seconds` for `line` in `file`.
  static bool WaitForLine(const fs::path& file, const std::string& line, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (ReadWholeFile(file).find(line + "\n") != std::string::npos) return true;
      usleep(100000);
    }
    return false;
  }
  static constexpr const char* kSystemEnvironment =
      "HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment";
  std::string name_;
  fs::path service_log_;
  int keeper_ = -1;
};

struct StopCase {
  const char* name;
  const char* stop_class;  // 1019
  const char* behaviour;   // what the test runtime does: block until stopped, or hang in exit
  const char* timeout;     // 1021
  std::vector<const char*> recorded;
  const char* never;  // a line the record must not hold
  int last_event;     // the message of the last event: 18 stopped, 20 timed out
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

class ServiceStop : public ServiceScenario, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ServiceStop, InstallStartStopUninstall) {
  const StopCase& c = GetParam();
  Home(app_ / "jre", "17.0.2");
  fs::path record = dir_ / "service-record.txt";
  config_[CFG_JVM_OPTIONS] =
      "-Dostrel.fake.record=" + WinPath(record) + " -Dostrel.fake.service=" + c.behaviour;
  config_[CFG_SERVICE_STOP_CLASS] = c.stop_class;
  config_[CFG_SERVICE_STOP_METHOD] = "halt";
  config_[CFG_SERVICE_STOP_TIMEOUT] = c.timeout;
  config_[CFG_SERVICE_RESTART_DELAY] = "30";
  config_[CFG_SERVICE_RESTARTS] = "2";
  fs::path exe = Build();

  Outcome installed = Run(exe, "-install");
  ASSERT_EQ(installed.code, 0) << installed.log << installed.out << installed.err;
  EXPECT_NE(installed.out.find("Service installed: " + name_), std::string::npos) << installed.out;
  std::string key = "HKLM\\System\\CurrentControlSet\\Services\\" + name_;
  std::string settings = Registry(key);
  EXPECT_NE(settings.find("\"" + WinPath(exe) + "\" -startlauncherinservicemode"),
            std::string::npos)
      << settings;
  EXPECT_NE(settings.find("Ostrel test service"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Start    REG_DWORD    0x2"), std::string::npos) << "automatic start\n"
                                                                           << settings;

  Outcome again = Run(exe, "-install");
  EXPECT_EQ(again.code, 200 + MSG_SERVICE_EXISTS);
  EXPECT_NE(again.err.find("Service is already installed: " + name_), std::string::npos)
      << again.err;

  ASSERT_EQ(Wine("net start " + name_), 0);
  ASSERT_TRUE(WaitForLine(record, "main", 60)) << ReadWholeFile(record);
  EXPECT_TRUE(WaitForLine(record, "array 0", 1)) << "main gets no service argument";
  EXPECT_TRUE(WaitForLine(service_log_, "event The " + name_ + " service has started.", 10))
      << ReadWholeFile(service_log_);
  // A service has no console: its automatic output goes to the files below its folder.
  EXPECT_TRUE(fs::exists(app_ / "stdout.log"));

  Wine("net stop " + name_);
  for (const char* line : c.recorded) {
    EXPECT_TRUE(WaitForLine(record, line, 30)) << line << "\n" << ReadWholeFile(record);
  }
  // Start pending, running, stop pending, then the event before the last report, stopped.
  std::string last = c.last_event == 18 ? " service has stopped."
                                        : " service has timed out during a stop request and will "
                                          "be terminated.";
  EXPECT_TRUE(WaitForLine(service_log_, "event The " + name_ + last + "\nservice state 1", 30))
      << ReadWholeFile(service_log_);
  std::string states;
  std::istringstream lines(ReadWholeFile(service_log_));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("service state ", 0) == 0) states += line.substr(14);
  }
  EXPECT_EQ(states, "2431");
  EXPECT_EQ(ReadWholeFile(record).find(std::string(c.never) + "\n"), std::string::npos)
      << ReadWholeFile(record);

  Outcome removed = Run(exe, "-uninstall");
  EXPECT_EQ(removed.code, 0) << removed.log << removed.err;
  EXPECT_NE(removed.out.find("Service uninstalled: " + name_), std::string::npos) << removed.out;
  EXPECT_EQ(Registry(key).find("ImagePath"), std::string::npos);
  Outcome gone = Run(exe, "-uninstall");
  EXPECT_EQ(gone.code, 223) << gone.err;
  EXPECT_NE(gone.err.find("The service " + name_ + " cannot be removed."), std::string::npos)
      << gone.err;
}

// A service runs the virtual machine in its own process, where the stop request reaches it: it
// never starts a runtime of the other bitness as a child, and its failure says why.
TEST_F(ServiceScenario, ServiceTakesOnlyARuntimeOfItsOwnBitness) {
  fs::path home = Home(app_ / "jre", "17", /*other_bitness=*/true);
  fs::copy_file(kFake / OtherJavaExe(), home / "bin/java.exe");
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  fs::path exe = Build();
  Outcome installed = Run(exe, "-install");
  ASSERT_EQ(installed.code, 0) << installed.log << installed.out << installed.err;
  int started = Wine("net start " + name_);
  // Once, in a full run under load, wine's service manager never started the process at all (no
  // line of its own in 90 s; not reproduced alone). That is told apart from every outcome of the
  // launcher, which logs its search first, and the start is made once more, saying so.
  if (!WaitForLine(service_log_, "search 0", 60)) {
    std::cerr << "note: wine did not start the service " << name_ << " (net start exit code "
              << started << "); starting it once more\n";
    Wine("net start " + name_);
  }
  const std::string reason =
      "not a " + std::to_string(Launcher().bits) + "-bit library, which a service needs";
  EXPECT_TRUE(WaitForLine(service_log_, "skipped " + reason, 60)) << ReadWholeFile(service_log_);
  EXPECT_TRUE(WaitForLine(service_log_, "exit code 204", 30)) << ReadWholeFile(service_log_);
  // The launcher logs its exit code before it writes the failure to its output file.
  EXPECT_TRUE(WaitForLine(app_ / "stderr.log", JvmOf(home) + "\r\n    " + reason + "\r", 30))
      << ReadWholeFile(app_ / "stderr.log");
  EXPECT_EQ(ReadWholeFile(service_log_).find("child"), std::string::npos)
      << ReadWholeFile(service_log_);
  EXPECT_EQ(Run(exe, "-uninstall").code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, ServiceStop,
    ::testing::Values(StopCase{"SystemExit",
                               "",
                               "block",
                               "0",
                               {"attach", "findclass java/lang/System", "System.exit 0",
                                "shutdown hooks", "exit hook"},
                               "stop called",
                               18},
                      StopCase{
                          "StopMethod",
                          "demo.Main",
                          "block",
                          "0",
                          {"attach", "findclass demo/Main", "method halt ([Ljava/lang/String;)V",
                           "stop called", "main returns", "destroy"},
                          "System.exit 0",
                          18},
                      // The process is ended after the stop time: the exit hook is never reached.
                      StopCase{"HooksNeverEnd",
                               "",
                               "hang",
                               "2",
                               {"System.exit 0", "shutdown hooks"},
                               "exit hook",
                               20}),
    [](const ::testing::TestParamInfo<StopCase>& c) { return std::string(c.param.name); });

// Outside the service manager, the service-mode argument, and no argument for a program that is
// a service only, show message 21; other arguments start the application as usual.
TEST_F(ServiceScenario, ServiceModeOutsideTheServiceManagerIsRefused) {
  Home(app_ / "jre", "17.0.2");
  config_[CFG_SERVICE_ONLY] = "1";
  fs::path exe = Build();
  for (const char* arguments : {"-startlauncherinservicemode", ""}) {
    Outcome refused = Run(exe, arguments);
    EXPECT_EQ(refused.code, 200 + MSG_SERVICE_ONLY) << arguments << refused.log;
    EXPECT_NE(refused.err.find("This program can only be run as a service."), std::string::npos)
        << arguments << refused.err;
    EXPECT_FALSE(refused.Recorded("main")) << arguments;
  }
  Outcome ordinary = Run(exe, "--gui");
  EXPECT_EQ(ordinary.code, 0) << ordinary.log;
  EXPECT_TRUE(ordinary.Recorded("argument --gui")) << ordinary.record;
}

}  // namespace
