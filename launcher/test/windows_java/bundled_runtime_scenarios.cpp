// A launcher that carries the real runtime: one file, alone in an empty folder, on a machine
// without Java (no JAVA_HOME, nothing on PATH or in the registry); what it does on two first
// starts at once, after a start killed half-way, with a changed or planted cache entry and on a
// full disk; the runtime copied beside the launcher; and a 32-bit launcher with the stand-in
// runtime, since no real 32-bit one is at hand. Each scenario gets a LOCALAPPDATA of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "windows_java.h"

namespace windows_java {
namespace {

using testing_support::ReadWholeFile;
using testing_support::Shell;
using testing_support::ShellQuote;
using testing_support::WriteWholeFile;

const char kBundledMain[] = R"(package demo;

public class Main {
  public static void main(String[] args) throws Exception {
    Object text = Class.forName("demo.lib.Greeting").getMethod("text").invoke(null);
    StringBuilder line = new StringBuilder(text + " args " + args.length);
    for (String arg : args) line.append(" [").append(arg).append(']');
    System.out.println(line);
    System.out.println("home " + System.getProperty("java.home"));
    if (args.length > 1 && args[0].equals("exit")) System.exit(Integer.parseInt(args[1]));
  }
}
)";

const char kGreeting[] = R"(package demo.lib;

public class Greeting {
  public static String text() { return "hello from lib.jar"; }
}
)";

class Bundled : public RealJava {
 protected:
  void SetUp() override {
    RealJava::SetUp();
    local_ = dir_ / "local";
    fs::create_directories(local_);
  }

  // The one-file launcher: a console launcher carrying the real runtime, app.jar and lib.jar. It
  // is built once per build folder, kept by a hash of its project and of the generator and
  // runtime library that made it (packing 48 MB takes seconds), and copied alone into `folder`.
  fs::path OneFile(const fs::path& folder, const std::string& runtime_keys = "") {
    const std::string project =
        "[app]\njar = \"app.jar\"\n[output]\nconsole = true\nx86 = false\nx64 = true\n"
        "exe64 = \"app.exe\"\n[embed]\njars = [\"app.jar\", \"lib.jar\"]\n[runtime]\nbundle64 = " +
        Quoted(RuntimeHome().string()) + "\n" + runtime_keys;
    std::string key = project;
    for (const char* made : {OSTREL_OSTRELC, OSTREL_STAGE_DIR "w64/libbundle.a"}) {
      std::error_code error;
      key += std::to_string(fs::file_size(made, error)) + ":" +
             std::to_string(fs::last_write_time(made, error).time_since_epoch().count());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string>{}(key));
    fs::path kept = fs::path(OSTREL_WORK_DIR) / "bundled" / (std::string(hex) + ".exe");
    if (!fs::exists(kept)) {
      MakeJar(app_ / "app.jar", "Main-Class: demo.Main\nClass-Path: lib.jar\n",
              {{"demo/Main.java", kBundledMain}});
      MakeJar(app_ / "lib.jar", "", {{"demo/lib/Greeting.java", kGreeting}});
      Generate(project);
      // Scenarios run side by side: the copy is renamed into place whole.
      fs::create_directories(kept.parent_path());
      fs::path partial = kept;
      partial += "." + std::to_string(getpid());
      fs::copy_file(app_ / "app.exe", partial, fs::copy_options::overwrite_existing);
      fs::rename(partial, kept);
    }
    fs::create_directories(folder);
    fs::copy_file(kept, folder / "app.exe", fs::copy_options::overwrite_existing);
    return folder / "app.exe";
  }

  static std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text)
      quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return quoted + "\"";
  }

  // No Java but the carried one: JAVA_HOME empty (wine's PATH and registry hold none).
  static std::vector<std::string> Env() { return {"JAVA_HOME="}; }

  // Wine gives a program started from here its own LOCALAPPDATA, but keeps what a Windows parent
  // hands on: the launcher runs from a batch file that sets the scenario's own, so that
  // scenarios side by side never share a cache folder. Its arguments pass as cmd takes them.
  fs::path Wrapper(const fs::path& exe) const {
    std::string name = exe.parent_path().filename().string();
    std::replace(name.begin(), name.end(), ' ', '-');
    fs::path batch = dir_ / ("run-" + name + ".cmd");
    WriteWholeFile(batch.string(), "@set LOCALAPPDATA=" + WinPath(local_) + "\r\n@\"" +
                                       WinPath(exe) + "\" %*\r\n@exit /b %errorlevel%\r\n");
    return batch;
  }
  static fs::path Cmd() { return Prefix() / "drive_c/windows/system32/cmd.exe"; }

  Result Run(const fs::path& exe, const std::vector<std::string>& args,
             std::vector<std::string> env = Env()) {
    std::vector<std::string> words = {"/c", WinPath(Wrapper(exe))};
    words.insert(words.end(), args.begin(), args.end());
    return Start(Cmd(), words, env);
  }

  fs::path Runtimes() const { return local_ / "Korvane Ostrel" / "runtimes"; }

  // The names in the cache folder, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Runtimes(), error)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The shell command that runs `exe` as Start does, for starts Start cannot make: in the
  // background, several at once. Its outputs go to dir_/<tag>.out, .err, .log and .code.
  std::string Command(const fs::path& exe, const std::string& tag,
                      const std::vector<std::string>& args) const {
    std::string command = "cd " + ShellQuote(dir_.string()) + " && " + WineEnvironment() +
                          "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(dir_ / (tag + ".log")));
    for (const std::string& word : Env()) {
      size_t equals = word.find('=');
      command += " " + word.substr(0, equals) + "=" + ShellQuote(word.substr(equals + 1));
    }
    command += " " OSTREL_WINE64 " " + ShellQuote(Cmd().string()) + " /c " +
               ShellQuote(WinPath(Wrapper(exe)));
    for (const std::string& arg : args) command += " " + ShellQuote(arg);
    return command + " </dev/null >" + ShellQuote((dir_ / (tag + ".out")).string()) + " 2>" +
           ShellQuote((dir_ / (tag + ".err")).string());
  }

  Result Collect(const std::string& tag) const {
    Result result;
    std::string code = ReadWholeFile((dir_ / (tag + ".code")).string());
    result.code = code.empty() ? -1 : std::stoi(code);
    result.out = ReadWholeFile((dir_ / (tag + ".out")).string());
    result.err = ReadWholeFile((dir_ / (tag + ".err")).string());
    result.log = ReadWholeFile((dir_ / (tag + ".log")).string());
    return result;
  }

  // What the application prints when it runs with `exit 7 "a b"`, its home in the cache.
  static void ExpectRan(const Result& run, const std::string& home_part = "runtimes\\") {
    EXPECT_EQ(run.code, 7) << Describe(run);
    EXPECT_NE(run.out.find("hello from lib.jar args 3 [exit] [7] [a b]"), std::string::npos)
        << Describe(run);
    EXPECT_NE(run.out.find(home_part), std::string::npos) << Describe(run);
  }

  fs::path local_;
};

// One file, alone in an empty folder on a machine without Java, runs the JAR's main with the
// embedded library, gets its arguments and ends with its exit code; the second start uses the
// runtime the first unpacked.
TEST_F(Bundled, OneFileRunsWhereNoJavaIsInstalled) {
  fs::path exe = OneFile(dir_ / "empty");
  Result first = Run(exe, {"exit", "7", "a b"});
  ExpectRan(first);
  EXPECT_NE(first.log.find("bundled runtime unpacking "), std::string::npos) << first.log;
  std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size(), 33u) << entries[0];
  EXPECT_TRUE(
      first.Logged("accepted " + WinPath(Runtimes() / entries[0]) + "\\bin\\server\\jvm.dll"))
      << first.log;
  EXPECT_TRUE(fs::exists(Runtimes() / entries[0] / "lib/modules"));

  Result second = Run(exe, {"exit", "7", "a b"});
  ExpectRan(second);
  EXPECT_EQ(second.log.find("bundled runtime unpacking"), std::string::npos) << second.log;
  EXPECT_EQ(Entries(), entries);
}

// Two first starts at once both run; one folder stays, no temporary one.
TEST_F(Bundled, TwoFirstStartsAtOnceBothRun) {
  fs::path exe = OneFile(dir_ / "empty");
  const std::vector<std::string> args = {"exit", "7", "a b"};
  ASSERT_EQ(Shell("(" + Command(exe, "one", args) + "; echo $? >" +
                  ShellQuote((dir_ / "one.code").string()) + ") & (" + Command(exe, "two", args) +
                  "; echo $? >" + ShellQuote((dir_ / "two.code").string()) + ") & wait"),
            0);
  ExpectRan(Collect("one"));
  ExpectRan(Collect("two"));
  std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size(), 33u) << entries[0];
}

// A first start killed while it unpacks leaves a temporary folder that is never used; the next
// start unpacks anew, runs, and removes it.
TEST_F(Bundled, AStartKilledWhileUnpackingLeavesNothingUsed) {
  fs::path exe = OneFile(dir_ / "empty");
  fs::path pid_file = dir_ / "killed.pid";
  ASSERT_EQ(Shell(Command(exe, "killed", {}) + " & echo $! >" + ShellQuote(pid_file.string())), 0);
  // Files are unpacked in name order: once lib\ is there, bin\ is complete and lib\modules, the
  // largest, is being written.
  std::string part;
  for (int i = 0; i < 3000 && part.empty(); ++i) {
    for (const std::string& name : Entries()) {
      if (name.size() > 33 && fs::exists(Runtimes() / name / "lib")) part = name;
    }
    if (part.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(part.empty()) << "the first start never began to unpack";
  // The launcher runs as a child of cmd: its own process is the one whose command line names it.
  const std::string named = WinPath(exe);
  int killed = 0;
  for (const auto& process : fs::directory_iterator("/proc")) {
    std::string line = ReadWholeFile((process.path() / "cmdline").string());
    if (line.find(named) == std::string::npos || line.find(".cmd") != std::string::npos) continue;
    int pid = std::atoi(process.path().filename().c_str());
    if (pid > 0 && kill(pid, SIGKILL) == 0) ++killed;
  }
  ASSERT_EQ(killed, 1) << "the launcher's process was not found once";
  ASSERT_EQ(Shell("wait_for() { for i in $(seq 500); do kill -0 $1 2>/dev/null || return 0; "
                  "sleep 0.02; done; return 1; }; wait_for $(cat " +
                  ShellQuote(pid_file.string()) + ")"),
            0);
  ASSERT_EQ(Entries(), std::vector<std::string>{part})
      << "the start was killed after it had finished: nothing half-way to look at";
  EXPECT_FALSE(fs::exists(Runtimes() / part / ".ostrel-complete"));

  Result next = Run(exe, {"exit", "7", "a b"});
  ExpectRan(next);
  std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u) << "the killed start's folder stays";
  EXPECT_EQ(entries[0], part.substr(0, 33));
  EXPECT_TRUE(next.Logged("bundled runtime removed " + WinPath(Runtimes() / part))) << next.log;
}

// A file of the unpacked runtime changed after the fact (same size, new time) is seen: the
// folder is never loaded as it is, the runtime is unpacked again and the file is as packed.
TEST_F(Bundled, AChangedFileIsNeverLoaded) {
  fs::path exe = OneFile(dir_ / "empty");
  ExpectRan(Run(exe, {"exit", "7", "a b"}));
  std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  fs::path release = Runtimes() / entries[0] / "release";
  const std::string packed = ReadWholeFile(release.string());
  std::string changed = packed;
  changed[changed.find("11.0.2")] = '9';
  WriteWholeFile(release.string(), changed);

  Result run = Run(exe, {"exit", "7", "a b"});
  ExpectRan(run);
  EXPECT_TRUE(run.Logged("bundled runtime changed " + WinPath(release))) << run.log;
  EXPECT_NE(run.log.find("bundled runtime unpacking "), std::string::npos) << run.log;
  EXPECT_EQ(ReadWholeFile(release.string()), packed);
  EXPECT_EQ(Entries(), entries);
}

// A link in the entry's place, to a folder that looks complete, is never followed: the launcher
// unpacks a folder of its own for the start, and the link's target is left as it was.
TEST_F(Bundled, ALinkInTheCachesPlaceIsNeverFollowed) {
  fs::path exe = OneFile(dir_ / "empty");
  ExpectRan(Run(exe, {"exit", "7", "a b"}));
  std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  fs::path planted = dir_ / "planted";
  fs::rename(Runtimes() / entries[0], planted);
  fs::create_directory_symlink(planted, Runtimes() / entries[0]);

  Result run = Run(exe, {"exit", "7", "a b"});
  ExpectRan(run, ".part");
  EXPECT_TRUE(run.Logged("bundled runtime refused " + WinPath(Runtimes() / entries[0]))) << run.log;
  EXPECT_TRUE(fs::is_symlink(Runtimes() / entries[0]));
  EXPECT_TRUE(fs::exists(planted / "lib/modules")) << "the link's target was changed";
}

// A full disk: the launcher says so with the system's text and, without fallback, ends with
// message 3; with fallback it says so and starts the Java it finds (JAVA_HOME here). The disk is
// a 4 MiB tmpfs where the test may mount one (as root); elsewhere a file in the place of the
// cache's folder stands for a folder that cannot be written.
TEST_F(Bundled, AFullDiskIsSaidAndFallsBackOnlyWhenAllowed) {
  fs::path exe = OneFile(dir_ / "strict");
  fs::path lenient = OneFile(dir_ / "lenient", "fallback = true\n");
  const bool mounted = mount("tmpfs", local_.c_str(), "tmpfs", 0, "size=4m") == 0;
  struct Unmount {
    fs::path path;
    ~Unmount() {
      if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
    }
  } unmount{mounted ? local_ : fs::path()};
  if (!mounted) WriteWholeFile((local_ / "Korvane Ostrel").string(), "a file, not a folder");

  Result strict = Run(exe, {"exit", "7", "a b"});
  EXPECT_EQ(strict.code, 203) << Describe(strict);
  EXPECT_NE(strict.err.find("Error writing to file/directory: " + WinPath(Runtimes())),
            std::string::npos)
      << Describe(strict);
  // The system's text for ERROR_DISK_FULL (wine's, or Windows' own), or for the path.
  const std::vector<std::string> reasons =
      mounted ? std::vector<std::string>{"Disk full.", "not enough space on the disk"}
              : std::vector<std::string>{"Path not found.", "cannot find the path"};
  EXPECT_TRUE(strict.err.find(reasons[0]) != std::string::npos ||
              strict.err.find(reasons[1]) != std::string::npos)
      << Describe(strict);
  EXPECT_EQ(strict.out, "");

  std::vector<std::string> env = Env();
  env[0] = JavaHomeEnv();
  Result fallback = Run(lenient, {"exit", "7", "a b"}, env);
  ExpectRan(fallback, "home " + WinPath(RuntimeHome()));
  EXPECT_NE(fallback.err.find("The Java runtime this program carries cannot be unpacked into " +
                              WinPath(Runtimes())),
            std::string::npos)
      << Describe(fallback);
  EXPECT_NE(fallback.err.find("Looking for an installed Java instead."), std::string::npos);
  if (mounted) {
    EXPECT_TRUE(Entries().empty()) << "a half-unpacked folder was left";
  }
}

// "beside": the runtime is copied into runtime\ beside the launcher, which finds it first.
TEST_F(Bundled, BesideTheLauncherItIsSearchedFirst) {
  MakeJar(app_ / "app.jar", "Main-Class: demo.Main\nClass-Path: lib.jar\n",
          {{"demo/Main.java", kBundledMain}});
  MakeJar(app_ / "lib.jar", "", {{"demo/lib/Greeting.java", kGreeting}});
  Generate(
      "[app]\njar = \"app.jar\"\n[output]\nconsole = true\nx86 = false\nx64 = true\n"
      "exe64 = \"app.exe\"\n[runtime]\nbundle64 = " +
      Quoted(RuntimeHome().string()) + "\nmode = \"beside\"\n");
  EXPECT_TRUE(fs::exists(app_ / "runtime/lib/modules"));
  Result run = Run(app_ / "app.exe", {"exit", "7", "a b"});
  ExpectRan(run, "home " + WinPath(app_ / "runtime"));
  EXPECT_TRUE(run.Logged("accepted " + WinPath(app_ / "runtime/bin/server/jvm.dll"))) << run.log;
  EXPECT_FALSE(fs::exists(Runtimes()));
}

// A 32-bit launcher packs and unpacks a 32-bit runtime under wine's 32-bit loader: the stand-in
// runtime (fake_jvm), since no real 32-bit one is at hand.
TEST_F(Bundled, A32BitLauncherUnpacksA32BitRuntime) {
  fs::path home = dir_ / "jre32";
  fs::create_directories(home / "bin/server");
  fs::copy_file(fs::path(OSTREL_FAKE_DIR) / "jvm32.dll", home / "bin/server/jvm.dll");
  WriteWholeFile((home / "release").string(), "JAVA_VERSION=\"11.0.2\"\n");
  WriteWholeFile((home / "lib/modules").string(), std::string(200000, 'm'));
  MakeJar(app_ / "app.jar", "Main-Class: demo.Main\n", {{"demo/lib/Greeting.java", kGreeting}});
  Generate(
      "[app]\njar = \"app.jar\"\n[output]\nconsole = true\nexe = \"app.exe\"\n[runtime]\n"
      "bundle = " +
      Quoted(home.string()) + "\n");
  fs::path record = dir_ / "record.txt";
  std::vector<std::string> env = Env();
  env.push_back("OSTREL_FAKE_JVM_RECORD=" + WinPath(record));
  env.push_back("OSTREL_FAKE_JVM_PRINT=1");
  Result run = Run(app_ / "app.exe", {"a b"}, env);
  EXPECT_EQ(run.code, 0) << Describe(run);
  EXPECT_EQ(run.out, "out line\n") << Describe(run);
  std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(run.Logged("accepted " + WinPath(Runtimes() / entries[0]) + "\\bin\\server\\jvm.dll"))
      << run.log;
  EXPECT_EQ(ReadWholeFile((Runtimes() / entries[0] / "lib/modules").string()),
            std::string(200000, 'm'));
  EXPECT_NE(ReadWholeFile(record.string()).find("a b"), std::string::npos)
      << ReadWholeFile(record.string());
}

}  // namespace
}  // namespace windows_java
