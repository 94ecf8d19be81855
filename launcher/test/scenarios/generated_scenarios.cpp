// Launchers the Linux generator builds from JARs and project files made here.
#include <gtest/gtest.h>

#include <string>

#include "scenario.h"

namespace scenarios {
namespace {

// Each option reached the virtual machine, in this order.
template <size_t N>
void ExpectRecordedInOrder(const Outcome& run, const std::string (&options)[N]) {
  size_t previous = 0;
  for (const std::string& option : options) {
    size_t at = run.record.find(option + "\n");
    ASSERT_NE(at, std::string::npos) << option << "\n" << run.record;
    EXPECT_GT(at, previous) << option;
    previous = at;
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
  ExpectRecordedInOrder(run, options);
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
  ExpectRecordedInOrder(run, options);
  EXPECT_EQ(run.record.find("option 127.0.0.1"), std::string::npos) << run.record;
}

}  // namespace
}  // namespace scenarios
