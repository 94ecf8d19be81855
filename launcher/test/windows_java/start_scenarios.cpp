// How a launcher starts the application, against the real runtime and beside `java -jar` on the
// same JAR: the application JAR that is missing or no zip, a failing static initializer, the form
// of main, the options a manifest asks for, options in effect, what tools and the application see
// of the command, the class path and embedded JARs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "windows_java.h"

namespace windows_java {
namespace {

using testing_support::WriteWholeFile;

// A launcher copied without its JAR, or with a JAR that is no zip archive: java -jar names the
// JAR and the reason; so does the launcher, with the JAR's full path, under message 9.
struct JarRow {
  const char* name;
  const char* contents;  // of app.jar after the build; null: removed
  const char* reason;    // java -jar's words
};

void PrintTo(const JarRow& row, std::ostream* os) {
  *os << row.name;
}

class ApplicationJar : public RealJava, public ::testing::WithParamInterface<JarRow> {};

TEST_P(ApplicationJar, IsNamedWithItsPathAndTheReasonAsJavaJarNamesIt) {
  const JarRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(MakeJar(app_ / "app.jar", "Main-Class: demo.Main\n",
                                  {{"demo/Main.java",
                                    "package demo; public class Main { public "
                                    "static void main(String[] a) {} }"}}));
  Generate(kConsole64);
  if (row.contents) {
    WriteWholeFile(app_ / "app.jar", row.contents);
  } else {
    fs::remove(app_ / "app.jar");
  }
  const std::string jar = WinPath(app_ / "app.jar");
  Result java = Java({"-jar", jar});
  Result launcher = Start(app_ / "app.exe", {}, {JavaHomeEnv()});

  EXPECT_EQ(java.code, 1) << Describe(java);
  EXPECT_EQ(java.err, "Error: " + std::string(row.reason) + " " + jar + "\r\n") << Describe(java);
  EXPECT_EQ(launcher.code, 209) << Describe(launcher);
  EXPECT_EQ(launcher.err,
            "Error locating class: demo.Main\r\n" + std::string(row.reason) + " " + jar + "\r\n")
      << Describe(launcher);
}

const JarRow kJarRows[] = {
    {"Missing", nullptr, "Unable to access jarfile"},
    {"Empty", "", "Invalid or corrupt jarfile"},
    {"NotAZip", "Manifest-Version: 1.0\nMain-Class: demo.Main\n", "Invalid or corrupt jarfile"},
    {"CutShort", "PK\x03\x04\x14\0\0\0\x08\0", "Invalid or corrupt jarfile"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationJar, ::testing::ValuesIn(kJarRows),
                         [](const auto& row) { return std::string(row.param.name); });

// The main class's own faults: java refuses them before main runs, and so does the launcher,
// saying what is wrong; a failing static initializer shows the same stack trace and exit code.
struct MainRow {
  const char* name;
  const char* source;     // demo/Main.java
  const char* java_says;  // the first line of java's message
  int code;               // the launcher's exit code
  const char* launcher_says;
};

void PrintTo(const MainRow& row, std::ostream* os) {
  *os << row.name;
}

class MainClass : public RealJava, public ::testing::WithParamInterface<MainRow> {};

TEST_P(MainClass, IsRefusedWhereJavaRefusesIt) {
  const MainRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(
      MakeJar(app_ / "app.jar", "Main-Class: demo.Main\n", {{"demo/Main.java", row.source}}));
  Generate(kConsole64);
  Result java = Java({"-jar", WinPath(app_ / "app.jar")});
  Result launcher = Start(app_ / "app.exe", {}, {JavaHomeEnv()});

  EXPECT_EQ(java.code, 1) << Describe(java);
  EXPECT_TRUE(Has(java.err, row.java_says)) << Describe(java);
  EXPECT_EQ(java.out, "");
  EXPECT_EQ(launcher.out, "") << Describe(launcher);
  EXPECT_EQ(launcher.code, row.code) << Describe(launcher);
  if (row.code == 1) {
    EXPECT_EQ(launcher.err, java.err) << Describe(launcher);
  } else {
    EXPECT_EQ(launcher.err,
              std::string("Error locating method: main\r\n") + row.launcher_says + "\r\n")
        << Describe(launcher);
  }
}

const MainRow kMainRows[] = {
    {"NotPublic",
     "package demo; public class Main { static void main(String[] a) { System.out.println(1); } }",
     "Error: Main method not found in class demo.Main", 210,
     "demo.Main: main(String[]) is not public."},
    {"NotStatic",
     "package demo; public class Main { public void main(String[] a) { System.out.println(1); } }",
     "Error: Main method is not static in class demo.Main", 210,
     "demo.Main: main(String[]) is not static."},
    {"ReturnsInt",
     "package demo; public class Main { public static int main(String[] a) { return 1; } }",
     "Error: Main method must return a value of type void in class demo.Main", 210,
     "demo.Main: main(String[]) returning void is missing."},
    {"Missing", "package demo; public class Main { public static void run(String[] a) {} }",
     "Error: Main method not found in class demo.Main", 210,
     "demo.Main: main(String[]) returning void is missing."},
    {"StaticInitializerFails",
     "package demo; public class Main { static { if (true) throw new IllegalStateException("
     "\"boom\"); } public static void main(String[] a) {} }",
     "Caused by: java.lang.IllegalStateException: boom", 1, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, MainClass, ::testing::ValuesIn(kMainRows),
                         [](const auto& row) { return std::string(row.param.name); });

// One JAR that uses what its manifest asks for: a package opened and one exported to it, an
// agent that runs before main, native access, and a library on its Class-Path. It prints what
// it could do, and what it can see of its own command.
const char kApplication[] = R"(package demo;

import java.lang.management.ManagementFactory;

public class Main {
  static int depth;

  static void recurse() {
    ++depth;
    recurse();
  }

  public static void main(String[] args) throws Exception {
    System.out.println("agent before main " + Agent.ran);
    try {
      java.lang.reflect.Field field = Class.forName("jdk.internal.misc.VM").getDeclaredField("initLevel");
      field.setAccessible(true);
      System.out.println("opened " + field.get(null));
    } catch (Exception e) {
      System.out.println("not opened " + e.getClass().getName());
    }
    try {
      Object cleaner = Class.forName("jdk.internal.ref.CleanerFactory").getMethod("cleaner").invoke(null);
      System.out.println("exported " + (cleaner != null));
    } catch (Exception e) {
      System.out.println("not exported " + e.getClass().getName());
    }
    System.out.println("library " + Class.forName("demo.Library").getMethod("name").invoke(null));
    System.out.println("max memory " + Runtime.getRuntime().maxMemory());
    try {
      recurse();
    } catch (StackOverflowError e) {
      System.out.println("deep " + (depth > 100000));
    }
    if (args.length > 0) {
      System.out.println("input arguments " + ManagementFactory.getRuntimeMXBean().getInputArguments());
      System.out.println("command " + System.getProperty("sun.java.command"));
    }
  }
}
)";

const char kStartAgent[] = R"(package demo;

public class Agent {
  static boolean ran;

  public static void agentmain(String options, java.lang.instrument.Instrumentation instrumentation) {
    ran = instrumentation != null;
  }
}
)";

const char kManifest[] =
    "Main-Class: demo.Main\nClass-Path: lib/library.jar\n"
    "Add-Opens: java.base/jdk.internal.misc\nAdd-Exports: java.base/jdk.internal.ref\n"
    "Enable-Native-Access: ALL-UNNAMED\nLauncher-Agent-Class: demo.Agent\n";

class StartOptions : public RealJava {
 protected:
  void MakeApplication(const fs::path& jar, const char* library_name) {
    ASSERT_NO_FATAL_FAILURE(
        MakeJar(jar.parent_path() / "lib/library.jar", "",
                {{"demo/Library.java", std::string("package demo; public class Library { public "
                                                   "static String name() { return \"") +
                                           library_name + "\"; } }"}}));
    ASSERT_NO_FATAL_FAILURE(MakeJar(
        jar, kManifest, {{"demo/Main.java", kApplication}, {"demo/Agent.java", kStartAgent}}));
  }
};

// What the manifest asks for is given to Java 11 as java -jar gives it: the packages open, the
// agent runs before main, and Enable-Native-Access (a Java 22 attribute, whose option Java 11
// refuses) is left out. -Xss and -Xmx of the project are in effect as java's own.
TEST_F(StartOptions, ManifestAttributesClassPathAndMemoryOptionsActAsUnderJavaJar) {
  ASSERT_NO_FATAL_FAILURE(MakeApplication(app_ / "app.jar", "beside"));
  std::string built =
      Generate(std::string(kConsole64) + "[jvm]\noptions = [\"-Xss64m\", \"-Xmx100m\"]\n");
  EXPECT_TRUE(Has(built, "each given only to a Java version that honours it")) << built;
  EXPECT_FALSE(Has(built, "raised")) << built;

  Result java = Java({"-Xss64m", "-Xmx100m", "-jar", WinPath(app_ / "app.jar")});
  Result launcher = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  const std::string expected =
      "agent before main true\r\nopened 4\r\nexported true\r\nlibrary beside\r\nmax memory "
      "104857600\r\ndeep true\r\n";
  EXPECT_EQ(java.code, 0) << Describe(java);
  EXPECT_EQ(java.out, expected) << Describe(java);
  EXPECT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_EQ(launcher.out, java.out) << Describe(launcher);
  EXPECT_EQ(launcher.err, java.err) << Describe(launcher);
  EXPECT_FALSE(launcher.Logged("jvm option --enable-native-access=ALL-UNNAMED")) << launcher.log;

  // Without the project's -Xss the main thread's stack is java's default, too small for that.
  Result plain = Java({"-jar", WinPath(app_ / "app.jar")});
  EXPECT_TRUE(Has(plain.out, "deep false")) << Describe(plain);
}

// An application that starts itself again from its input arguments finds only options java
// takes: no launcher hook. Tools find the main class and arguments as sun.java.command.
TEST_F(StartOptions, InputArgumentsHoldNoLauncherHookAndTheCommandIsNamed) {
  ASSERT_NO_FATAL_FAILURE(MakeApplication(app_ / "app.jar", "beside"));
  Generate(std::string(kConsole64) + "[jvm]\noptions = [\"-Xss64m\", \"-Xmx100m\"]\n");
  Result java = Java({"-Xss64m", "-Xmx100m", "-jar", WinPath(app_ / "app.jar"), "a", "b c"});
  Result launcher = Start(app_ / "app.exe", {"a", "b c"}, {JavaHomeEnv()});
  ASSERT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_TRUE(Has(java.out, "input arguments [-Xss64m, -Xmx100m]\r\n")) << Describe(java);
  // The launcher's folder property is the one option java is not given; the manifest's module
  // options follow as options where java applies its attributes itself.
  EXPECT_TRUE(Has(launcher.out, "input arguments [-Dostrel.launcher.dir=" + WinPath(app_) +
                                    ", --add-opens=java.base/jdk.internal.misc=ALL-UNNAMED, "
                                    "--add-exports=java.base/jdk.internal.ref=ALL-UNNAMED, "
                                    "--add-modules=java.instrument, "
                                    "-Dostrel.launcher.agent=demo.Agent, -Xss64m, -Xmx100m]\r\n"))
      << Describe(launcher);
  // java names the JAR as it was given; the launcher names the main class, as java -cp does.
  EXPECT_TRUE(Has(java.out, "command " + WinPath(app_ / "app.jar") + " a b c\r\n"))
      << Describe(java);
  EXPECT_TRUE(Has(launcher.out, "command demo.Main a b c\r\n")) << Describe(launcher);
}

// The application JAR embedded in the launcher is the one that runs, first on the class path,
// even when a stale app.jar lies beside the launcher; its library comes embedded as well (the
// manifest's Class-Path names lib/library.jar beside the launcher, which is not there).
TEST_F(StartOptions, AnEmbeddedApplicationJarComesFirstAndAStaleOneBesideIsNotRead) {
  fs::path packed = dir_ / "packed";
  ASSERT_NO_FATAL_FAILURE(MakeApplication(packed / "app.jar", "embedded"));
  fs::copy_file(packed / "app.jar", app_ / "app.jar");
  Generate(std::string(kConsole64) + "[embed]\njars = [" + "\"" + (packed / "app.jar").string() +
           "\", \"" + (packed / "lib/library.jar").string() + "\"]\n");
  // Stale copies beside the launcher: another main class's output, another library.
  ASSERT_NO_FATAL_FAILURE(MakeJar(app_ / "app.jar", "Main-Class: demo.Main\n",
                                  {{"demo/Main.java",
                                    "package demo; public class Main { public "
                                    "static void main(String[] a) { "
                                    "System.out.println(\"stale\"); } }"}}));

  Result launcher = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_TRUE(Has(launcher.out, "agent before main true\r\nopened 4\r\nexported true\r\n"))
      << Describe(launcher);
  EXPECT_TRUE(Has(launcher.out, "library embedded\r\n")) << Describe(launcher);
  EXPECT_FALSE(Has(launcher.out, "stale\r\n")) << Describe(launcher);
}

// The same when the project file lies in another folder than the JAR, so that the class path
// reaches the JAR as target\app.jar: the embedded copy still stands in its place.
TEST_F(StartOptions, AnEmbeddedApplicationJarInAnotherFolderComesFirstToo) {
  ASSERT_NO_FATAL_FAILURE(MakeApplication(app_ / "target/app.jar", "embedded"));
  Generate(
      "[app]\njar = \"target/app.jar\"\n[output]\nconsole = true\nx86 = false\nx64 = true\n"
      "exe64 = \"app.exe\"\n[embed]\njars = [\"target/app.jar\", \"target/lib/library.jar\"]\n");
  ASSERT_NO_FATAL_FAILURE(MakeJar(app_ / "target/app.jar", "Main-Class: demo.Main\n",
                                  {{"demo/Main.java",
                                    "package demo; public class Main { public "
                                    "static void main(String[] a) { "
                                    "System.out.println(\"stale\"); } }"}}));
  fs::remove(app_ / "target/lib/library.jar");
  Result launcher = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_EQ(launcher.code, 0) << Describe(launcher);
  EXPECT_TRUE(Has(launcher.out, "agent before main true\r\nopened 4\r\n")) << Describe(launcher);
  EXPECT_TRUE(Has(launcher.out, "library embedded\r\n")) << Describe(launcher);
}

}  // namespace
}  // namespace windows_java
