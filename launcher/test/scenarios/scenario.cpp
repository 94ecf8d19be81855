// The shared fixture of the launcher scenarios: wine, the test runtime, and the launcher's
// link line.
#include "scenario.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <sstream>

#include "testing/wine_retry.h"
#include "tools/link_arguments.h"

namespace scenarios {

namespace {

// Starts wine spoiled in the running scenario (one per test process under ctest, but a run by
// hand may hold several), set back by SetUp.
int wine_retries = 0;

}  // namespace

const Bitness& Launcher() {
  static const Bitness x64{64, "w64", "jvm64.dll", "java.dll", OSTREL_WINE, "/reg:64"};
  static const Bitness x86{32, "w32", "jvm32.dll", "java32.dll", OSTREL_WINE32, "/reg:32"};
  const char* bits = std::getenv("OSTREL_SCENARIO_BITS");
  return bits && std::string(bits) == "32" ? x86 : x64;
}

const fs::path& Prefix() {
  static const fs::path prefix = []() -> fs::path {
    // CTEST_RESOURCE_GROUP_0_WINE_PREFIX holds "id:K,slots:1"; the ids are the pool's numbers.
    const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_WINE_PREFIX");
    std::string id = "0";
    if (group) {
      const std::string text = group;
      if (text.rfind("id:", 0) != 0) return {};
      id = text.substr(3, text.find(',') - 3);
      if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return {};
    }
    return fs::path(OSTREL_WORK_DIR) / "wineprefixes" / id;
  }();
  return prefix;
}

std::string WineEnvironment() {
  return "WINEPREFIX=" + ShellQuote(Prefix().string()) + " WINEDEBUG=-all WINEDLLOVERRIDES='" +
         testing_support::kWineDllOverrides + "' LC_ALL=C.UTF-8 ";
}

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

bool AppearsIn(const fs::path& path, const std::string& text, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (ReadWholeFile(path).find(text) != std::string::npos) return true;
    usleep(100000);
  }
  return false;
}

std::string JvmOf(const fs::path& home) {
  return WinPath(home / "bin/server/jvm.dll");
}

const char* OtherJavaExe() {
  return Launcher().bits == 32 ? "java64.exe" : "java32.exe";
}

std::string EmbeddedArchive(const std::vector<std::pair<std::string, std::string>>& files,
                            unsigned long long time) {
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

VirtualDisplay::VirtualDisplay() {
  started_ = display_.Start("1024x768x24");
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1; " + WineEnvironment() +
        "wineserver -w");
}

VirtualDisplay::~VirtualDisplay() {
  Shell(WineEnvironment() + "wineserver -k >/dev/null 2>&1");
}

void LauncherScenario::SetUpTestSuite() {
  const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_WINE_PREFIX");
  ASSERT_FALSE(Prefix().empty()) << "ctest's wine prefix slot is not of the form id:N,slots:1: "
                                 << (group ? group : "");
  // The set-up tests made the pool's prefixes; this makes the one a scenario run by hand needs,
  // and returns at once for a prefix that is ready.
  std::string command = ShellQuote(OSTREL_MAKE_WINE_PREFIX) + " " + ShellQuote(Prefix().string()) +
                        " " + ShellQuote(OSTREL_WINE);
  if (!std::string(OSTREL_WINE32).empty()) command += " " + ShellQuote(OSTREL_WINE32);
  ASSERT_EQ(Shell(command + " </dev/null"), 0) << command;
}

void LauncherScenario::SetUp() {
  wine_retries = 0;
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
  config_ = {{CFG_JVM_MIN_VER, "1.2.0"},
             {CFG_JVM_SEARCH_ORDER, "012345"},
             {CFG_CLASSPATH, "app.jar"},
             {CFG_MAIN_CLASS, Encode("demo.Main")},
             {CFG_STDOUT_TYPE, "2"},
             {CFG_STDERR_TYPE, "2"},
             {CFG_STDOUT_FILE, "stdout.log"},
             {CFG_STDERR_FILE, "stderr.log"},
             {CFG_STDOUT_APPEND, "0"},
             {CFG_STDERR_APPEND, "0"},
             // The stand-in runtime makes no class-data archive.
             {CFG_CLASS_DATA_SHARING, "0"}};
  ClearRegistry();
  // Every scenario's launcher is named app: its per-user option file would reach them all.
  fs::remove(UserFolder() / "app.vmoptions");
}

void LauncherScenario::ExpectThirtyTwoBitProgramsStart() {
  static const std::string problem = [] {
    if (std::string(OSTREL_WINE32).empty()) {
      return std::string("wine's 32-bit loader was not found when the build was configured");
    }
    // Scenarios run side by side: each probe writes a file of its own.
    fs::path out =
        fs::path(OSTREL_WORK_DIR) / ("wine32-probe-" + std::to_string(getpid()) + ".txt");
    const bool starts =
        Shell(OSTREL_WINE32 " --version >" + ShellQuote(out.string()) + " 2>&1") == 0;
    std::string printed = ReadWholeFile(out);
    fs::remove(out);
    return starts ? std::string() : OSTREL_WINE32 " does not start: " + printed;
  }();
  ASSERT_EQ(problem, "") << "32-bit launchers cannot run here: " << problem
                         << "\nscripts/install-deps installs wine32 and qemu-user-static;"
                            " scripts/enable-i386-emulation (as root) lets 32-bit programs start.";
}

fs::path LauncherScenario::Home(const fs::path& home, const std::string& version,
                                bool other_bitness) {
  fs::create_directories(home / "bin" / "server");
  const char* runtime = Launcher().runtime;
  if (other_bitness) runtime = Launcher().bits == 32 ? "jvm64.dll" : "jvm32.dll";
  fs::copy_file(kFake / runtime, home / "bin/server/jvm.dll", fs::copy_options::overwrite_existing);
  if (!version.empty())
    WriteWholeFile(home / "release", "IMPLEMENTOR=\"Test\"\nJAVA_VERSION=\"" + version + "\"\n");
  return home;
}

void LauncherScenario::ClearRegistry() {
  // Every runtime key an earlier scenario in this prefix may have left, in both registry views
  // (HKCU's is one key for both), by one program: regedit takes the three deletions from one file.
  const fs::path file = Prefix() / "clear-java-keys.reg";
  WriteWholeFile(file,
                 "REGEDIT4\r\n\r\n"
                 "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft]\r\n\r\n"
                 "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\JavaSoft]\r\n\r\n"
                 "[-HKEY_CURRENT_USER\\SOFTWARE\\JavaSoft]\r\n");
  Shell(WineEnvironment() + OSTREL_WINE " 'C:\\windows\\regedit.exe' /s " +
        ShellQuote(WinPath(file)) + " >/dev/null 2>&1");
}

void LauncherScenario::RegAdd(const std::string& key, const std::string& value,
                              const std::string& data, const std::string& type) {
  ASSERT_EQ(Shell(WineEnvironment() + OSTREL_WINE " " + ShellQuote(WineProgram("reg")) + " add " +
                  ShellQuote(key) + " /v " + ShellQuote(value) + " /t " + type + " /d " +
                  ShellQuote(data) + " /f " + Launcher().registry_view + " >/dev/null 2>&1"),
            0);
}

fs::path LauncherScenario::Build(bool console, const std::string& folder,
                                 const std::string& messages) {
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
  std::string link = ShellQuote((tools / "ld.exe").string());
  // The pieces of the runtime that the generator would link for this table and these resources.
  auto configText = [this](int id) {
    auto it = config_.find(id);
    return it == config_.end() ? std::string() : it->second;
  };
  for (const std::string& argument :
       LinkArguments(LinkRequest{.toolFolder = tools.string(),
       .output = exe.string(),
       .objects = {object.string()},
       .entry = console ? LinkEntry::Console : LinkEntry::Windowed,
       .pieces = PiecesFor(configText, !bitmap_.empty(), !archive_.empty())})) {
    link += " " + ShellQuote(argument);
  }
  EXPECT_EQ(Shell(link), 0) << link;
  return exe;
}

bool LauncherScenario::CountWineRetry(const std::string& what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string test = std::string(Launcher().bits == 32 ? "x86." : "") +
                           info->test_suite_name() + "." + info->name();
  return testing_support::CountWineRetry(
      wine_retries, test, what, fs::path(OSTREL_WORK_DIR) / testing_support::kWineRetrySummary);
}

void LauncherScenario::TearDown() {
  if (wine_retries > 0) {
    std::cerr << "note: wine retries in this test: " << wine_retries << "\n";
    RecordProperty("wine_retries", wine_retries);
  }
}

Outcome LauncherScenario::Run(const fs::path& exe, const std::string& arguments,
                              const std::string& environment, const std::string& wine) {
  Outcome outcome;
  fs::path log = dir_ / "launcher.log", record = dir_ / "record.txt";
  fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
  fs::remove(log), fs::remove(record);
  std::string command = WineEnvironment() + "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(log)) +
                        " OSTREL_FAKE_JVM_RECORD=" + ShellQuote(WinPath(record)) + " " +
                        environment + " " + (wine.empty() ? Launcher().wine : wine) + " " +
                        ShellQuote(exe.string()) + " " + arguments + " >" +
                        ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) + " </dev/null";
  // No run of a scenario takes a minute; one that hangs is stopped with everything it started
  // (timeout signals its process group) and reported with its log, well before ctest would end
  // the whole test and show nothing of it.
  constexpr int kRunSeconds = 120;
  bool stopped = false;
  auto bounded = [&](const std::string& run) {
    const auto start = std::chrono::steady_clock::now();
    int code = Shell("timeout -k 10 " + std::to_string(kRunSeconds) + " sh -c " + ShellQuote(run));
    // A program may end with timeout's codes itself; only one that ran the whole time was stopped.
    stopped = (code == 124 || code == 137) &&
              std::chrono::steady_clock::now() - start >= std::chrono::seconds(kRunSeconds);
    return code;
  };
  outcome.code = bounded(command);
  // Now and then, in full runs under load, wine spoils a start before or around the program's
  // own code: it ends the program with exit code 1 before any of its code runs, writing nothing
  // (not reproduced alone), or, under the 32-bit emulator, a call of wine's client to its server
  // fails ("wine client error:...: read: Bad address", its thread ends, and the program may hang
  // on what that thread held). A launcher logs a line before anything else, so only there does
  // an empty log prove the first case apart from every outcome of the program's own; the second
  // names itself. The run is then made once more with wine's diagnostics on, counted and shown;
  // a scenario that needs it twice fails.
  for (;;) {
    const std::string error = ReadWholeFile(err);
    const size_t client = error.find("wine client error:");
    std::string what;
    if (client != std::string::npos) {
      what = "wine's client failed in a run of " + exe.filename().string() + ": " +
             error.substr(client, error.find('\n', client) - client);
    } else if (runs_a_launcher_ && outcome.code == 1 && ReadWholeFile(log).empty() &&
               error.empty() && ReadWholeFile(out).empty()) {
      what = "wine ended " + exe.filename().string() + " with exit code 1 before the launcher ran";
    }
    if (what.empty() || !CountWineRetry(what)) break;
    outcome.code = bounded(WineEnvironment() + "WINEDEBUG=" + testing_support::kWineDiagnostics +
                           " " + command.substr(WineEnvironment().size()));
    testing_support::ShowWineDiagnostics(err, wine_retries);
  }
  if (stopped) {
    ADD_FAILURE() << exe.filename().string() << " did not end within " << kRunSeconds
                  << " s and was stopped.\nlauncher log:\n"
                  << ReadWholeFile(log) << "standard error:\n"
                  << ReadWholeFile(err);
  }
  outcome.log = ReadWholeFile(log);
  outcome.record = ReadWholeFile(record);
  outcome.out = ReadWholeFile(out);
  outcome.err = ReadWholeFile(err);
  return outcome;
}

Outcome LauncherScenario::RunStarted(const fs::path& exe, const std::string& environment) {
  return Run(exe, "", environment,
             std::string(Launcher().wine) + " " +
                 ShellQuote(WineProgram("start", Launcher().bits)) + " /wait /unix");
}

fs::path LauncherScenario::UserFolder() {
  fs::path user;
  for (const auto& entry : fs::directory_iterator(Prefix() / "drive_c/users")) {
    if (entry.path().filename() != "Public") user = entry.path() / "AppData/Local/app";
  }
  return user;
}
std::string LauncherScenario::UserFolderWindows() {
  return "C:\\users\\" +
         UserFolder().parent_path().parent_path().parent_path().filename().string() +
         "\\AppData\\Local\\app";
}

void LauncherScenario::RemoveExtractionFolders() {
  for (const auto& user : fs::directory_iterator(Prefix() / "drive_c/users")) {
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

std::string LauncherScenario::ExtractionFolder(const Outcome& run) {
  size_t at = run.log.find("embedded folder ");
  if (at == std::string::npos) return "";
  return run.log.substr(at + 16, run.log.find('\n', at) - at - 16);
}

fs::path LauncherScenario::HostPath(std::string windows) {
  for (char& c : windows) c = c == '\\' ? '/' : c;
  if (windows.rfind("C:/", 0) == 0) return Prefix() / "drive_c" / windows.substr(3);
  return windows.rfind("Z:", 0) == 0 ? fs::path(windows.substr(2)) : fs::path(windows);
}

fs::path dir_, app_, archive_, bitmap_;
std::string message_language_ = "9,1";

}  // namespace scenarios
