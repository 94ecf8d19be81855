// Services, single instance, option files, a windowed launcher's output files, extraction folders
// and class paths from a project file, against the real runtime under wine; beside `java -jar` on
// the same JAR where java has the same thing to show.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/wine_program.h"
#include "windows_java.h"

namespace windows_java {
namespace {

using testing_support::ReadWholeFile;
using testing_support::Shell;
using testing_support::ShellQuote;
using testing_support::WineProgram;
using testing_support::WriteWholeFile;

// One program for every row: the first argument picks what it shows. Without arguments it is a
// service: it notes where it runs in the record file (-Drecord) and waits for halt or System.exit.
const char kServiceMain[] = R"(package demo;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

public class Main {
  static final CountDownLatch stop = new CountDownLatch(1);

  static void note(String line) {
    try {
      Files.write(Paths.get(System.getProperty("record")),
                  (line + "\n").getBytes(StandardCharsets.UTF_8), StandardOpenOption.CREATE,
                  StandardOpenOption.APPEND);
    } catch (Exception e) {
      throw new RuntimeException(e);
    }
  }

  // Called by the service's stop.
  public static void halt(String[] args) {
    note("stop called " + args.length);
    stop.countDown();
  }

  public static void main(String[] args) throws Exception {
    switch (args.length == 0 ? "service" : args[0]) {
      case "service": {
        Runtime.getRuntime().addShutdownHook(new Thread(() -> note("hook")));
        note("dir " + System.getProperty("user.dir"));
        // The virtual machine says "sharing" only while it maps a class-data archive.
        note("sharing " + System.getProperty("java.vm.info").contains("sharing"));
        // Opened by the system against the current folder, which user.dir only reports.
        note("relative " + new String(Files.readAllBytes(Paths.get("settings.txt")),
                                      StandardCharsets.UTF_8).trim());
        note("main");
        note("main returns " + stop.await(120, TimeUnit.SECONDS));
        break;
      }
      case "props":
        for (int i = 1; i < args.length; ++i) {
          System.out.println(args[i] + "=" + System.getProperty(args[i]));
        }
        break;
      case "lib":
        System.out.println("found " + Class.forName("lib.Lib").getMethod("version").invoke(null));
        break;
      case "wait": {
        // Writes the marker, then runs until the release file appears (a minute at most).
        Files.write(Paths.get(args[1]), "started".getBytes(StandardCharsets.UTF_8));
        Path release = Paths.get(args[2]);
        for (int i = 0; i < 600 && !Files.exists(release); ++i) Thread.sleep(100);
        System.out.println("released " + Files.exists(release));
        break;
      }
      case "streams":
        System.out.println("to stdout \u00e9");
        System.err.println("to stderr");
        System.exit(7);
        break;
      default:
        System.out.println("no mode");
    }
  }
}
)";

std::string LibSource(const std::string& version) {
  return "package lib;\npublic class Lib {\n  public static String version() { return \"" +
         version + "\"; }\n}\n";
}

// A TOML literal string (no escapes) of a Windows path.
std::string Literal(const fs::path& path) {
  return "'" + WinPath(path) + "'";
}

// The host path of a path on the wine prefix's drive C: or Z:.
fs::path HostPath(std::string windows) {
  for (char& c : windows) c = c == '\\' ? '/' : c;
  if (windows.compare(0, 3, "Z:/") == 0) return windows.substr(2);
  return Prefix() / "drive_c" / windows.substr(3);
}

// Wine gives its programs the profile's folders (LOCALAPPDATA, TEMP, TMP) whatever the
// environment says: the prefix's LOCALAPPDATA, on the host.
fs::path LocalAppData() {
  for (const auto& user : fs::directory_iterator(Prefix() / "drive_c/users")) {
    if (user.path().filename() != "Public" && fs::exists(user.path() / "AppData" / "Local")) {
      return user.path() / "AppData" / "Local";
    }
  }
  ADD_FAILURE() << "no user profile in the wine prefix";
  return {};
}

// One of wine's own programs (sc, net, cmd, start) with its arguments, as a shell command.
std::string Wine(const std::string& program, const std::string& arguments = "") {
  return WineEnvironment() + OSTREL_WINE64 " " + ShellQuote(WineProgram(program)) + " " + arguments;
}

// Waits up to `seconds` for `text` in `file`.
bool WaitFor(const fs::path& file, const std::string& text, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (ReadWholeFile(file.string()).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

class Files : public RealJava {
 protected:
  void SetUp() override {
    RealJava::SetUp();
    release_ = dir_ / "release.txt";
    ASSERT_NO_FATAL_FAILURE(
        MakeJar(app_ / "app.jar", "Main-Class: demo.Main\n", {{"demo/Main.java", kServiceMain}}));
  }
  // A console launcher app.exe of the JAR in app_, with `more` added to the project file.
  void Build(const std::string& more = "") {
    Generate("[app]\njar = \"app.jar\"\n" + more +
             "[output]\nconsole = true\nx86 = false\nx64 = true\nexe64 = \"app.exe\"\n");
  }
  // Runs the launcher in the background in the "wait" mode until Release; returns once it runs.
  std::future<Result> StartWaiting(const fs::path& exe, std::vector<std::string> env = {}) {
    fs::path marker = dir_ / "started.txt";
    fs::remove(marker);
    fs::remove(release_);
    env.push_back(JavaHomeEnv());
    auto first = std::async(std::launch::async, [this, exe, marker, env] {
      return Start(exe, {"wait", WinPath(marker), WinPath(release_)}, env);
    });
    EXPECT_TRUE(WaitFor(marker, "started", 60)) << "the first instance did not start";
    return first;
  }
  void Release() { WriteWholeFile(release_.string(), "go"); }
  fs::path release_, temp_;  // temp_: the prefix's TEMP, once a run has shown it
};

// A second start of a launcher with single instance: refused with message 1 and exit code 201,
// or, asked to bring the first to the front, ending with 0 (the application has no window, so
// none is brought). The first runs on unharmed. java has no such setting.
struct InstanceRow {
  const char* name;
  const char* mode;
  int code;
  const char* err;
  const char* logged;
};

void PrintTo(const InstanceRow& row, std::ostream* os) {
  *os << row.name;
}

class SingleInstance : public Files, public ::testing::WithParamInterface<InstanceRow> {};

TEST_P(SingleInstance, SecondStartOfTheSameLauncher) {
  const InstanceRow& row = GetParam();
  Build("single_instance = \"" + std::string(row.mode) + "\"\n");
  auto first = StartWaiting(app_ / "app.exe");
  Result second = Start(app_ / "app.exe", {"props", "x"}, {JavaHomeEnv()});
  Release();
  Result ran = first.get();

  EXPECT_EQ(second.code, row.code) << Describe(second);
  EXPECT_EQ(second.out, "") << Describe(second);
  EXPECT_EQ(second.err, row.err) << Describe(second);
  EXPECT_TRUE(second.Logged("instance already running")) << Describe(second);
  EXPECT_TRUE(second.Logged(row.logged)) << Describe(second);
  EXPECT_EQ(ran.code, 0) << Describe(ran);
  EXPECT_EQ(ran.out, "released true\r\n") << Describe(ran);
  EXPECT_TRUE(ran.Logged("instance first")) << Describe(ran);

  // Once the first has ended, the launcher starts again.
  Result again = Start(app_ / "app.exe", {"props", "x"}, {JavaHomeEnv()});
  EXPECT_EQ(again.code, 0) << Describe(again);
  EXPECT_EQ(again.out, "x=null\r\n") << Describe(again);
}

const InstanceRow kInstanceRows[] = {
    {"Message", "message", 201, "An instance of this program is already running.\r\n",
     "exit code 201"},
    {"Front", "front", 0, "", "instance window of process 0"},
};

INSTANTIATE_TEST_SUITE_P(Modes, SingleInstance, ::testing::ValuesIn(kInstanceRows),
                         [](const auto& row) { return std::string(row.param.name); });

// app.vmoptions beside the launcher and in %LOCALAPPDATA%\<launcher name>\ reach the virtual
// machine, the second after the first, as the same options on java's command line do; a line
// that is no option is refused with the file, and the launcher starts without it.
TEST_F(Files, OptionFilesInBothPlaces) {
  // The profile is the prefix's, shared by every scenario: the launcher has a name of its own.
  Generate(
      "[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Dboth=project\"]\n[output]\nconsole = "
      "true\nx86 = false\nx64 = true\nexe64 = \"ostrel-option-files.exe\"\n");
  fs::path exe = app_ / "ostrel-option-files.exe";
  fs::path user_file = LocalAppData() / "ostrel-option-files" / "app.vmoptions";
  WriteWholeFile((app_ / "app.vmoptions").string(),
                 "# beside the launcher\n-Dfrom.folder=1\n-Dboth=folder\n");
  WriteWholeFile(user_file.string(), "-Dfrom.user=2 \r\n-Dboth=user\r\n");
  const std::vector<std::string> props = {"props", "from.folder", "from.user", "both"};

  Result launcher = Start(exe, props, {JavaHomeEnv()});
  fs::remove_all(user_file.parent_path());
  std::vector<std::string> java_args = {
      "-Dboth=project", "-Dfrom.folder=1",        "-Dboth=folder", "-Dfrom.user=2", "-Dboth=user",
      "-jar",           WinPath(app_ / "app.jar")};
  java_args.insert(java_args.end(), props.begin(), props.end());
  Result java = Java(java_args);
  EXPECT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_EQ(launcher.out, "from.folder=1\r\nfrom.user=2\r\nboth=user\r\n") << Describe(launcher);
  EXPECT_EQ(launcher.out, java.out) << Describe(java);
  EXPECT_EQ(launcher.err, java.err);
  EXPECT_TRUE(launcher.Logged("vmoptions read " + WinPath(app_ / "app.vmoptions")));

  // Without the user's file only the folder's counts.
  Result folder_only = Start(exe, props, {JavaHomeEnv()});
  EXPECT_EQ(folder_only.out, "from.folder=1\r\nfrom.user=null\r\nboth=folder\r\n")
      << Describe(folder_only);
}

// A windowed launcher started as Explorer starts it (no standard handles, no console) writes what
// the application prints to stdout.log and stderr.log beside itself: the same text java prints.
TEST_F(Files, WindowedLauncherWritesItsOutputFiles) {
  Generate(
      "[app]\njar = \"app.jar\"\n[output]\nconsole = false\nx86 = false\nx64 = true\n"
      "exe64 = \"appw.exe\"\n");
  fs::path out = dir_ / "start.out";
  int code = Shell(
      "cd " + ShellQuote(dir_.string()) + " && JAVA_HOME=" + ShellQuote(WinPath(RuntimeHome())) +
      " " + Wine("start", "/wait /unix " + ShellQuote((app_ / "appw.exe").string()) + " streams") +
      " </dev/null >" + ShellQuote(out.string()) + " 2>&1");
  Result java = Java({"-jar", WinPath(app_ / "app.jar"), "streams"});

  EXPECT_EQ(code, 7) << ReadWholeFile(out.string());
  EXPECT_EQ(java.code, 7) << Describe(java);
  EXPECT_EQ(ReadWholeFile((app_ / "stdout.log").string()), java.out);
  EXPECT_EQ(ReadWholeFile((app_ / "stderr.log").string()), java.err);
  EXPECT_EQ(java.err, "to stderr\r\n");
}

// The class path from a project file in another folder than its JAR reaches the JAR and its
// Class-Path from where the launcher is written, as java finds them from the JAR.
struct ClassPathRow {
  const char* name;
  const char* project;  // below app_
  const char* jar;      // below app_
  const char* setting;  // app.jar in the project file
};

void PrintTo(const ClassPathRow& row, std::ostream* os) {
  *os << row.name;
}

class ProjectClassPath : public RealJava, public ::testing::WithParamInterface<ClassPathRow> {};

TEST_P(ProjectClassPath, LauncherFindsTheJarAndItsClassPath) {
  const ClassPathRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(MakeJar(app_ / row.jar,
                                  "Main-Class: demo.Main\nClass-Path: lib/lib.jar\n",
                                  {{"demo/Main.java", kServiceMain}}));
  fs::path jar_folder = (app_ / row.jar).parent_path();
  ASSERT_NO_FATAL_FAILURE(
      MakeJar(jar_folder / "lib" / "lib.jar", "", {{"lib/Lib.java", LibSource("beside the jar")}}));
  fs::path project = app_ / row.project;
  Generate("[app]\njar = \"" + std::string(row.setting) +
               "\"\n[output]\nconsole = true\nx86 = false\nx64 = true\nexe64 = \"app.exe\"\n",
           0, project);
  fs::path exe = project.parent_path() / "app.exe";

  Result launcher = Start(exe, {"lib"}, {JavaHomeEnv()});
  Result java = Java({"-jar", WinPath(app_ / row.jar), "lib"});
  EXPECT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_EQ(launcher.out, "found beside the jar\r\n") << Describe(launcher);
  EXPECT_EQ(launcher.out, java.out) << Describe(java);
  EXPECT_EQ(launcher.err, java.err);
}

const ClassPathRow kClassPathRows[] = {
    {"TargetFolder", "app.ostrel.toml", "target/app.jar", "target/app.jar"},
    {"SiblingFolder", "proj/app.ostrel.toml", "jars/app.jar", "../jars/app.jar"},
    {"SameFolder", "app.ostrel.toml", "app.jar", "app.jar"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ProjectClassPath, ::testing::ValuesIn(kClassPathRows),
                         [](const auto& row) { return std::string(row.param.name); });

// Each build of a launcher with embedded JARs extracts into a folder of its own below TEMP; the
// next build at the same path removes the folders of earlier ones, but never one that a running
// launcher still uses, nor anything else. TEMP is the prefix's, shared by every scenario: only
// this launcher path's entries are counted, and they are removed at the end.
class Extraction : public Files {
 protected:
  void TearDown() override {
    if (!path_part_.empty()) {
      for (const std::string& name : Folders()) fs::remove_all(temp_ / name);
    }
    fs::remove_all(temp_ / kOther);
  }
  // Builds app.exe with lib.jar of this version embedded, unless `build` is false, and runs it;
  // returns its output and notes the folder it extracted to.
  std::string Run(const std::string& version, bool build = true) {
    if (build) {
      MakeJar(dir_ / "lib.jar", "", {{"lib/Lib.java", LibSource(version)}});
      printed_ = Generate(
          "[app]\njar = \"app.jar\"\n[embed]\njars = [\"../lib.jar\"]\n[output]\nconsole = "
          "true\nx86 = false\nx64 = true\nexe64 = \"app.exe\"\n");
    }
    Result run = Start(app_ / "app.exe", {"lib"}, {JavaHomeEnv()});
    EXPECT_EQ(run.code, 0) << Describe(run);
    const std::string line = "embedded folder ";
    size_t at = run.log.find(line);
    EXPECT_NE(at, std::string::npos) << Describe(run);
    if (at != std::string::npos) {
      fs::path folder =
          HostPath(run.log.substr(at + line.size(), run.log.find('\n', at) - at - line.size()));
      temp_ = folder.parent_path();
      folder_ = folder.filename().string();
      path_part_ = folder_.substr(0, 24);
    }
    return run.out;
  }
  // The entries of TEMP that begin as this launcher path's folders, by name.
  std::vector<std::string> Folders() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_)) {
      std::string name = entry.path().filename().string();
      if (name.compare(0, path_part_.size(), path_part_) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static constexpr const char* kOther = "ostrel-0123456789abcdef-0123456789abcdef";
  std::string printed_, folder_, path_part_;
};

TEST_F(Extraction, EarlierBuildsFoldersAreRemovedUnlessInUse) {
  ASSERT_EQ(Run("one"), "found one\r\n");
  EXPECT_NE(
      printed_.find("Note: Embedded JAR files will be extracted to <TEMP FOLDER>\\ostrel-<hash "
                    "of the launcher's path>-<hash of that path and these files>"),
      std::string::npos)
      << printed_;
  EXPECT_TRUE(std::regex_match(folder_, std::regex("ostrel-[0-9a-f]{16}-[0-9a-f]{16}"))) << folder_;
  const std::string first = folder_;
  ASSERT_EQ(Folders(), std::vector<std::string>{first});
  // What is not the folder of an earlier build of this launcher path stays, whatever its name:
  // another launcher's folder, a file, a link to a folder, a folder with a folder inside.
  WriteWholeFile((temp_ / kOther / "x.jar").string(), "x");
  WriteWholeFile((temp_ / (path_part_ + "file-not-a-folder")).string(), "x");
  fs::path victim = dir_ / "victim";
  WriteWholeFile((victim / "precious.jar").string(), "keep");
  fs::create_directory_symlink(victim, temp_ / (path_part_ + "aaaaaaaaaaaaaaaa"));
  WriteWholeFile((temp_ / (path_part_ + "bbbbbbbbbbbbbbbb") / "inner" / "x.jar").string(), "x");

  ASSERT_EQ(Run("two"), "found two\r\n");
  const std::string second = folder_;
  EXPECT_NE(second, first);
  std::vector<std::string> left = {path_part_ + "aaaaaaaaaaaaaaaa", path_part_ + "bbbbbbbbbbbbbbbb",
                                   path_part_ + "file-not-a-folder", second};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(Folders(), left);
  EXPECT_EQ(ReadWholeFile((victim / "precious.jar").string()), "keep");
  EXPECT_TRUE(fs::exists(temp_ / (path_part_ + "bbbbbbbbbbbbbbbb") / "inner" / "x.jar"));
  EXPECT_TRUE(fs::exists(temp_ / kOther / "x.jar"));

  // The second build runs on while a third is built and started: its folder stays until it ends.
  auto running = StartWaiting(app_ / "app.exe");
  ASSERT_EQ(Run("three"), "found three\r\n");
  EXPECT_TRUE(fs::exists(temp_ / second / "lib.jar")) << "removed while in use";
  Release();
  Result ran = running.get();
  EXPECT_EQ(ran.code, 0) << Describe(ran);
  ASSERT_EQ(Run("three", false), "found three\r\n");
  EXPECT_FALSE(fs::exists(temp_ / second));
  EXPECT_EQ(Folders().size(), 4u);
}

// The launcher as a service of wine's service manager, from -install through net start and net
// stop to -uninstall. Wine ends its services with the session, when the last other program ends,
// so a keeper program (cmd reading a FIFO) holds it open for the scenario. The service finds the
// runtime through the jvm.dll setting: it gets only the system's environment.
struct StopRow {
  const char* name;
  const char* stop_class;          // empty: System.exit(0)
  std::vector<std::string> noted;  // after the stop, in this order
  bool again;                      // started once more, with the class-data archive in place
};

void PrintTo(const StopRow& row, std::ostream* os) {
  *os << row.name;
}

class SharedPrefixService : public RealJava, public ::testing::WithParamInterface<StopRow> {
 protected:
  void SetUp() override {
    RealJava::SetUp();
    service_ = "OstrelJava" + std::to_string(getpid()) + GetParam().name;
    fs::path fifo = dir_ / "keeper.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Shell(Wine("cmd") + " <" + ShellQuote(fifo.string()) + " >/dev/null 2>&1 &");
    keeper_ = open(fifo.c_str(), O_WRONLY);  // waits until the keeper reads it
    ASSERT_GE(keeper_, 0);
    // The service manager starts its own services as the session begins, each through a control
    // pipe that any process calling StartServiceCtrlDispatcher may take.
    for (const char* own : {"Eventlog", "PlugPlay"}) ASSERT_TRUE(Query(own, "RUNNING")) << own;
  }
  void TearDown() override {
    Shell(Wine("sc", "stop " + service_) + " >/dev/null 2>&1");
    Shell(Wine("sc", "delete " + service_) + " >/dev/null 2>&1");
    if (keeper_ >= 0) close(keeper_);
  }
  // Waits up to 30 s for `state` in `sc query`.
  bool Query(const std::string& service, const std::string& state) {
    fs::path out = dir_ / "query.txt";
    for (int i = 0; i < 60; ++i) {
      Shell(Wine("sc", "query " + service) + " >" + ShellQuote(out.string()) + " 2>&1");
      if (ReadWholeFile(out.string()).find(state) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
  }
  // The archives of the class-data folder, by name.
  static std::set<std::string> Archives() {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ClassDataFolder(), error)) {
      std::string name = entry.path().filename().string();
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jsa") == 0) names.insert(name);
    }
    return names;
  }
  // Waits, up to 180 s and saying how long, until the background process has put an archive
  // that is not among `before` in place and no class list is left.
  static bool AwaitNewArchive(const std::set<std::string>& before) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(180)) {
      bool listing = false;
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(ClassDataFolder(), error)) {
        listing |= entry.path().filename().string().find(".classlist") != std::string::npos;
      }
      std::set<std::string> now = Archives();
      if (!listing && std::any_of(now.begin(), now.end(),
                                  [&](const std::string& name) { return !before.count(name); })) {
        std::printf("archive after %lld ms\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count()));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ADD_FAILURE() << "no new archive in " << ClassDataFolder() << " after 180 s";
    return false;
  }
  std::string service_;
  int keeper_ = -1;
};

TEST_P(SharedPrefixService, InstallStartStopUninstall) {
  const StopRow& row = GetParam();
  class_data_sharing_ = row.again;
  const std::set<std::string> archives_before = Archives();
  ASSERT_NO_FATAL_FAILURE(
      MakeJar(app_ / "app.jar", "Main-Class: demo.Main\n", {{"demo/Main.java", kServiceMain}}));
  WriteWholeFile((app_ / "settings.txt").string(), "beside the launcher\n");
  fs::path record = dir_ / "record.txt";
  Generate(
      "[app]\njar = \"app.jar\"\n[output]\nconsole = true\nx86 = false\nx64 = true\n"
      "exe64 = \"app.exe\"\n[jvm]\ndll = " +
      Literal(RuntimeHome() / "bin" / "server" / "jvm.dll") + "\noptions = [" +
      Literal(record).insert(1, "-Drecord=") + "]\n[service]\nname = \"" + service_ +
      "\"\nstop_class = \"" + row.stop_class + "\"\nstop_method = \"halt\"\n");
  fs::path exe = app_ / "app.exe";

  Result installed = Start(exe, {"-install"});
  ASSERT_EQ(installed.code, 0) << Describe(installed);
  EXPECT_EQ(installed.out, "Service installed: " + service_ + "\r\n");
  fs::path net = dir_ / "net.txt";
  ASSERT_EQ(Shell(Wine("net", "start " + service_) + " >" + ShellQuote(net.string()) + " 2>&1"), 0)
      << ReadWholeFile(net.string());
  ASSERT_TRUE(WaitFor(record, "main\n", 60)) << ReadWholeFile(record.string());
  EXPECT_TRUE(Query(service_, "RUNNING"));
  // The service runs in the launcher's folder, not in the system folder.
  std::string noted = ReadWholeFile(record.string());
  EXPECT_NE(noted.find("dir " + WinPath(app_) + "\n"), std::string::npos) << noted;
  EXPECT_NE(noted.find("relative beside the launcher\n"), std::string::npos) << noted;

  Shell(Wine("net", "stop " + service_) + " >" + ShellQuote(net.string()) + " 2>&1");
  EXPECT_TRUE(Query(service_, "STOPPED")) << ReadWholeFile(net.string());
  std::string expected = "main\n";
  for (const std::string& line : row.noted) expected += line + "\n";
  EXPECT_TRUE(WaitFor(record, expected, 30)) << ReadWholeFile(record.string());
  EXPECT_NE(noted.find("sharing false\n"), std::string::npos) << noted;

  if (row.again) {
    // The first start recorded the classes it loaded, and the archive follows once it has
    // ended; a service keeps it as any launcher does, and maps it on its next start.
    ASSERT_TRUE(AwaitNewArchive(archives_before));
    fs::remove(record);
    ASSERT_EQ(Shell(Wine("net", "start " + service_) + " >" + ShellQuote(net.string()) + " 2>&1"),
              0)
        << ReadWholeFile(net.string());
    ASSERT_TRUE(WaitFor(record, "main\n", 60)) << ReadWholeFile(record.string());
    noted = ReadWholeFile(record.string());
    EXPECT_NE(noted.find("sharing true\n"), std::string::npos) << noted;
    Shell(Wine("net", "stop " + service_) + " >" + ShellQuote(net.string()) + " 2>&1");
    EXPECT_TRUE(Query(service_, "STOPPED")) << ReadWholeFile(net.string());
  }

  Result removed = Start(exe, {"-uninstall"});
  EXPECT_EQ(removed.code, 0) << Describe(removed);
  EXPECT_EQ(removed.out, "Service uninstalled: " + service_ + "\r\n");
  Result gone = Start(exe, {"-uninstall"});
  EXPECT_EQ(gone.code, 223) << Describe(gone);
}

const StopRow kStopRows[] = {
    // System.exit(0) runs the shutdown hooks; main never returns.
    {"SystemExit", "", {"hook"}, true},
    // The stop method lets main return; the hooks run as the virtual machine ends.
    {"StopMethod", "demo.Main", {"stop called 0", "main returns true", "hook"}, false},
};

INSTANTIATE_TEST_SUITE_P(Stops, SharedPrefixService, ::testing::ValuesIn(kStopRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace windows_java
