// Where a launcher finds the real runtime, what it does with one of the other bitness, and what
// it says when it finds none. Launchers are built by the real generator; the rows that change
// the registry run one at a time (SharedPrefix*).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "windows_java.h"

namespace windows_java {
namespace {

using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

const char kSearchProbe[] = R"(package demo;

public class Probe {
  public static void main(String[] args) {
    System.out.println("bits " + System.getProperty("sun.arch.data.model") + " folder "
        + System.getProperty("ostrel.launcher.dir"));
    StringBuilder text = new StringBuilder("args " + args.length);
    for (String arg : args) text.append(" [").append(arg).append(']');
    System.out.println(text);
    System.err.println("to stderr");
    if (args.length > 1 && args[0].equals("exit")) System.exit(Integer.parseInt(args[1]));
  }
}
)";

const char kSearchAgent[] = R"(package demo;

public class Agent {
  public static void agentmain(String options, java.lang.instrument.Instrumentation inst) {
    System.out.println("agent ran");
  }
}
)";

// Builds app_/app.exe (and with `x86` the 32-bit one) from a JAR of the probe.
class Search : public RealJava {
 protected:
  void Build(const std::string& jvm = "", bool x86 = false, bool console = true,
             const std::string& manifest = "Main-Class: demo.Probe\n") {
    ASSERT_NO_FATAL_FAILURE(
        MakeJar(app_ / "app.jar", manifest,
                {{"demo/Probe.java", kSearchProbe}, {"demo/Agent.java", kSearchAgent}}));
    Generate(std::string("[app]\njar = \"app.jar\"\n[output]\nconsole = ") +
             (console ? "true" : "false") + "\nx86 = " + (x86 ? "true" : "false") +
             "\nx64 = " + (x86 ? "false" : "true") + "\nexe = \"app.exe\"\nexe64 = \"app.exe\"\n" +
             "[jvm]\n" + jvm);
  }

  static std::string Jvm() { return WinPath(RuntimeHome() / "bin/server/jvm.dll"); }
};

// A 32-bit launcher, the default build, on a machine whose only Java is 64-bit: it starts the
// runtime's java.exe as a child, which gets the arguments whole and whose exit code, standard
// output and standard error are the launcher's, as `java -jar` gives them.
TEST_F(Search, ThirtyTwoBitLauncherRunsTheSixtyFourBitRuntimeAsAChild) {
  Build("search_order = \"1\"\n", /*x86=*/true);
  const std::vector<std::string> args = {
      "exit", "5", "a b", "", "say \"hi\"", "C:\\dir\\", "a\\\"b", "\\\\server\\", "-jar", "@file"};
  std::vector<std::string> java_args = {"-jar", WinPath(app_ / "app.jar")};
  java_args.insert(java_args.end(), args.begin(), args.end());
  Result java = Java(java_args);
  Result launcher = Start(app_ / "app.exe", args, {JavaHomeEnv()});
  EXPECT_EQ(java.code, 5) << Describe(java);
  EXPECT_EQ(launcher.code, 5) << Describe(launcher);
  // The child is the same 64-bit virtual machine, and knows the launcher's folder.
  EXPECT_EQ(launcher.out.substr(launcher.out.find("\nargs")),
            java.out.substr(java.out.find("\nargs")))
      << Describe(launcher);
  EXPECT_NE(launcher.out.find("bits 64 folder " + WinPath(app_) + "\r\n"), std::string::npos)
      << Describe(launcher);
  EXPECT_EQ(launcher.err, java.err) << Describe(launcher);
  EXPECT_TRUE(launcher.Logged("accepted " + WinPath(RuntimeHome() / "bin/java.exe")))
      << Describe(launcher);
  EXPECT_NE(launcher.log.find("\nchild " + WinPath(RuntimeHome() / "bin/java.exe") + " "),
            std::string::npos)
      << Describe(launcher);
  EXPECT_TRUE(launcher.Logged("child exit code 5")) << Describe(launcher);
}

// A windowed 32-bit launcher starts javaw.exe, which writes through the handles the launcher
// hands it; a JAR's Launcher-Agent-Class runs in the child as java -jar runs it.
TEST_F(Search, WindowedThirtyTwoBitLauncherRunsJavawAndTheJarsAgent) {
  Build("search_order = \"1\"\n", /*x86=*/true, /*console=*/false,
        "Main-Class: demo.Probe\nLauncher-Agent-Class: demo.Agent\n");
  Result java = Java({"-jar", WinPath(app_ / "app.jar"), "x"});
  Result launcher = Start(app_ / "app.exe", {"x"}, {JavaHomeEnv()});
  EXPECT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_EQ(launcher.out.find("agent ran\r\n"), 0u) << Describe(launcher);
  EXPECT_EQ(launcher.out.substr(launcher.out.find("\nargs")),
            java.out.substr(java.out.find("\nargs")))
      << Describe(launcher);
  EXPECT_EQ(launcher.err, "to stderr\r\n") << Describe(launcher);
  EXPECT_TRUE(launcher.Logged("accepted " + WinPath(RuntimeHome() / "bin/javaw.exe")))
      << Describe(launcher);
}

// Each place that does not need the registry, with the 64-bit launcher that loads the runtime.
struct PlaceRow {
  const char* name;
  const char* jvm;  // the [jvm] section
  // Lays the place out: environment words for the launcher.
  std::vector<std::string> (*arrange)(const fs::path& app, const fs::path& dir);
  const char* logged;  // a line the log holds ("$JVM": the runtime's jvm.dll)
};

void PrintTo(const PlaceRow& row, std::ostream* os) {
  *os << row.name;
}

class Place : public Search, public ::testing::WithParamInterface<PlaceRow> {};

TEST_P(Place, FindsTheRealRuntime) {
  const PlaceRow& row = GetParam();
  Build(row.jvm);
  std::vector<std::string> env = row.arrange(app_, dir_);
  Result launcher = Start(app_ / "app.exe", {"exit", "3"}, env);
  EXPECT_EQ(launcher.code, 3) << Describe(launcher);
  EXPECT_NE(launcher.out.find("bits 64 folder "), std::string::npos) << Describe(launcher);
  std::string logged = row.logged;
  if (logged.find("$JVM") != std::string::npos) logged.replace(logged.find("$JVM"), 4, Jvm());
  if (logged.find("$APP") != std::string::npos)
    logged.replace(logged.find("$APP"), 4, WinPath(app_));
  EXPECT_TRUE(launcher.Logged(logged)) << logged << "\n" << Describe(launcher);
}

const PlaceRow kPlaces[] = {
    {"BundledJre", "search_order = \"0\"\n",
     [](const fs::path& app, const fs::path&) {
       fs::create_directory_symlink(RuntimeHome(), app / "jre");
       return std::vector<std::string>{};
     },
     "accepted $APP\\jre\\bin\\server\\jvm.dll"},
    {"BundledRuntime", "search_order = \"0\"\n",
     [](const fs::path& app, const fs::path&) {
       fs::create_directory_symlink(RuntimeHome(), app / "runtime");
       return std::vector<std::string>{};
     },
     "accepted $APP\\runtime\\bin\\server\\jvm.dll"},
    {"JavaHome", "search_order = \"1\"\n",
     [](const fs::path&, const fs::path&) {
       return std::vector<std::string>{"JAVA_HOME=" + WinPath(RuntimeHome())};
     },
     "accepted $JVM"},
    // Quotes and blanks a user typed around the value are no part of the folder.
    {"JavaHomeQuotedWithBlanks", "search_order = \"1\"\n",
     [](const fs::path&, const fs::path&) {
       return std::vector<std::string>{"JAVA_HOME= \"" + WinPath(RuntimeHome()) + "\"  "};
     },
     "accepted $JVM"},
    {"Path", "search_order = \"4\"\n",
     [](const fs::path&, const fs::path&) {
       return std::vector<std::string>{"WINEPATH=C:\\nothing;" + WinPath(RuntimeHome() / "bin")};
     },
     "accepted $JVM"},
    {"JvmDllSetting", "search_order = \"1\"\ndll = \"vm\\\\bin\\\\server\\\\jvm.dll\"\n",
     [](const fs::path& app, const fs::path&) {
       fs::create_directory_symlink(RuntimeHome(), app / "vm");
       return std::vector<std::string>{};
     },
     "accepted $APP\\vm\\bin\\server\\jvm.dll"},
};

INSTANTIATE_TEST_SUITE_P(Where, Place, ::testing::ValuesIn(kPlaces),
                         [](const auto& test) { return std::string(test.param.name); });

// A lowest version above the runtime's: message 4 names it and the runtime with its version.
TEST_F(Search, MinimumVersionRejectsTheRuntime) {
  Build("search_order = \"1\"\nmin_version = \"17\"\n");
  Result launcher = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_EQ(launcher.code, 204) << Describe(launcher);
  EXPECT_EQ(launcher.err,
            "Unable to locate suitable Java Runtime (min 17) on this machine.\r\n"
            "Java runtimes looked at:\r\n"
            "JAVA_HOME: " +
                Jvm() + "\r\n    version 11.0.2 is below 17\r\n\r\n")
      << Describe(launcher);
}

// Nothing found: the places are named, and the default lowest version is not.
TEST_F(Search, NoJavaNamesThePlacesSearched) {
  Build("search_order = \"14\"\n");
  Result launcher = Start(app_ / "app.exe", {}, {"JAVA_HOME=", "WINEPATH=C:\\nothing"});
  EXPECT_EQ(launcher.code, 204) << Describe(launcher);
  EXPECT_EQ(launcher.err,
            "Unable to locate suitable Java Runtime on this machine.\r\n"
            "No Java runtime was found in the places searched: JAVA_HOME, PATH.\r\n")
      << Describe(launcher);
}

// A rejected option file is named on standard error; the application still starts.
TEST_F(Search, RejectedOptionFileIsNamedOnStandardError) {
  Build("search_order = \"1\"\n");
  WriteWholeFile((app_ / "app.vmoptions").string(), "-Xmx64m\n-Dcity=K\xF6ln\n");
  Result launcher = Start(app_ / "app.exe", {"exit", "0"}, {JavaHomeEnv()});
  EXPECT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_EQ(launcher.err, "The option file " + WinPath(app_ / "app.vmoptions") +
                              " is ignored: not UTF-8 (line 2).\r\nto stderr\r\n")
      << Describe(launcher);
}

// The registry layouts, under HKLM and HKCU. They change the prefix's registry, so they run one
// at a time: every name of theirs begins with SharedPrefix, the instantiation's too.
struct RegistryRow {
  const char* name;
  const char* order;
  const char* root;     // HKLM or HKCU
  const char* key;      // below SOFTWARE\JavaSoft
  const char* current;  // CurrentVersion of the key, "" for none
  const char* version;  // the version subkey holding JavaHome
};

void PrintTo(const RegistryRow& row, std::ostream* os) {
  *os << row.name;
}

class SharedPrefixRegistry : public Search, public ::testing::WithParamInterface<RegistryRow> {
 protected:
  // reg.exe of the prefix, run in the 64-bit view the 64-bit launcher reads.
  Result Reg(const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    all.push_back("/reg:64");
    return Start(Prefix() / "drive_c/windows/system32/reg.exe", all);
  }
  void TearDown() override {
    for (const char* root : {"HKLM", "HKCU"}) {
      Reg({"delete", std::string(root) + "\\SOFTWARE\\JavaSoft", "/f"});
    }
  }
};

TEST_P(SharedPrefixRegistry, FindsTheRealRuntime) {
  const RegistryRow& row = GetParam();
  Build(std::string("search_order = \"") + row.order + "\"\n");
  const std::string key = std::string(row.root) + "\\SOFTWARE\\JavaSoft\\" + row.key;
  if (*row.current) {
    ASSERT_EQ(Reg({"add", key, "/v", "CurrentVersion", "/d", row.current, "/f"}).code, 0);
    // An older version, listed first, is not tried before the one CurrentVersion names.
    ASSERT_EQ(Reg({"add", key + "\\1.6", "/v", "JavaHome", "/d", "C:\\gone", "/f"}).code, 0);
  }
  ASSERT_EQ(
      Reg({"add", key + "\\" + row.version, "/v", "JavaHome", "/d", WinPath(RuntimeHome()), "/f"})
          .code,
      0);
  Result launcher = Start(app_ / "app.exe", {"exit", "3"}, {"JAVA_HOME="});
  EXPECT_EQ(launcher.code, 3) << Describe(launcher);
  EXPECT_TRUE(launcher.Logged("registry SOFTWARE\\JavaSoft\\" + std::string(row.key)))
      << Describe(launcher);
  EXPECT_TRUE(launcher.Logged("accepted " + Jvm())) << Describe(launcher);
  EXPECT_EQ(launcher.log.find("C:\\gone"), std::string::npos) << Describe(launcher);
  EXPECT_NE(launcher.out.find("bits 64 folder "), std::string::npos) << Describe(launcher);
}

const RegistryRow kRegistryRows[] = {
    {"RuntimeBefore9", "2", "HKLM", "Java Runtime Environment", "1.8", "1.8"},
    {"RuntimeFrom9", "2", "HKLM", "JRE", "", "11.0.2"},
    {"DevelopmentKitBefore9", "3", "HKLM", "Java Development Kit", "1.8", "1.8"},
    {"DevelopmentKitFrom9", "3", "HKLM", "JDK", "", "11"},
    {"PerUserRuntime", "5", "HKCU", "JRE", "11", "11"},
    {"PerUserDevelopmentKit", "5", "HKCU", "JDK", "", "11.0.2"},
};

INSTANTIATE_TEST_SUITE_P(SharedPrefix, SharedPrefixRegistry, ::testing::ValuesIn(kRegistryRows),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace windows_java
