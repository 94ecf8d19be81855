// ostrelc build from a project file, as a user runs it: the staged program in a child process,
// a real JAR, the real tools; each launcher is read back with the resource compiler and objdump.
#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/test_jars.h"

namespace {

using testing_support::CommandOutput;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class ProjectFileBuildTest : public ::testing::Test {
 protected:
  Result Ostrelc(const std::string& arguments, const std::string& environment = "") {
    std::string command = "cd " + ShellQuote(scratch_.path()) + " && " + environment + " '" +
                          OSTREL_STAGE_DIR "ostrelc' " + arguments + " >stdout.txt 2>stderr.txt";
    Result result;
    result.exitCode = Shell(command);
    result.out = ReadWholeFile(scratch_.Path("stdout.txt"));
    result.err = ReadWholeFile(scratch_.Path("stderr.txt"));
    return result;
  }
  // The resources of a launcher as a resource script.
  std::string Resources(const std::string& exe) {
    return CommandOutput("x86_64-w64-mingw32-windres -J pe-x86-64 -i " + ShellQuote(exe) +
                         " -O rc 2>/dev/null || x86_64-w64-mingw32-windres -J coff -i " +
                         ShellQuote(exe) + " -O rc");
  }
  std::string Subsystem(const std::string& exe) {
    return CommandOutput("x86_64-w64-mingw32-objdump -p " + ShellQuote(exe) +
                         " | grep '^Subsystem'");
  }
  ScratchFolder scratch_;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(ProjectFileBuildTest, EveryKeyOfTheFileReachesTheLauncher) {
  testing_support::MakeJdkJar(scratch_, "in/app.jar",
                              "Main-Class: org.example.Main\nClass-Path: lib/a.jar\n");
  scratch_.Write("in/lib/extra.jar", "PK extra");
  scratch_.Write("in/style/app.ico", ReadWholeFile(OSTREL_STAGE_DIR "res/icon.ico"));
  scratch_.MakeFolder("in");
  ASSERT_EQ(Shell("convert -size 4x4 xc:red bmp3:" + ShellQuote(scratch_.Path("in/splash.bmp"))),
            0);
  scratch_.Write("in/app.manifest", "<assembly/>\n");
  scratch_.MakeFolder("out");
  scratch_.Write(
      "in/app.ostrel.toml",
      "[app]\njar = \"app.jar\"\nicon = \"style/app.ico\"\nmain_class = \"org.example.Other\"\n"
      "add_class_path = [\"plugins/p.jar\"]\n"
      "[output]\ndir = \"../out\"\nx86 = true\nx64 = true\nexe = \"tool.exe\"\n"
      "exe64 = \"tool64.exe\"\nconsole = true\nstdout_mode = \"file\"\nstderr_mode = \"discard\"\n"
      "stdout = \"logs/out.log\"\nstderr = \"logs/err.log\"\nstdout_append = true\n"
      "stderr_append = true\n"
      "[jvm]\noptions = [\"-Xmx2g\", \"-mx64m\"]\nmin_version = \"11.0.2\"\n"
      "dll = \"runtime/bin/server/jvm.dll\"\nsearch_order = \"0415\"\n"
      "[embed]\njars = [\"lib/extra.jar\"]\nextract_to = \"app-subfolder\"\n"
      "[splash]\nbitmap = \"splash.bmp\"\ntitle = \"Starting\"\nwatch = 0\ntimeout = 9\n"
      "[windows]\nmanifest = \"app.manifest\"\n"
      "[service]\nname = \"LedgerSvc\"\ndescription = \"Ledger service\"\n"
      "dependencies = [\"Tcpip\", \"Dnscache\"]\ninstall_arg = \"/install\"\n"
      "uninstall_arg = \"/remove\"\n"
      "[version]\nlanguage = \"de-DE\"\nfile_version = \"1.2.3.4\"\nproduct_version = \"5.6\"\n"
      "company_name = \"Tarnwick\"\nfile_description = \"Ledger\"\nfile_version_text = \"1.2\"\n"
      "internal_name = \"ledger\"\nlegal_copyright = \"(c) T\"\nlegal_trademarks = \"TM\"\n"
      "product_name = \"Ledger\"\nproduct_version_text = \"5.6\"\ncomments = \"none\"\n"
      "[messages.default]\nalready_running = \"Already running.\"\n"
      "[messages.de-DE]\n4 = \"Keine Java-Laufzeit (mindestens %s).\"\n"
      "[messages.fr]\nno_java = \"Pas de Java (%s).\"\n"
      "[reserved]\nsetting_1006 = 6\nsetting_1011 = \"eleven\"\nsetting_1033 = 33\n"
      "setting_1040 = \"forty\"\n");

  Result r = Ostrelc("build in/app.ostrel.toml");
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");

  for (const char* name : {"out/tool.exe", "out/tool64.exe"}) {
    SCOPED_TRACE(name);
    std::string exe = scratch_.Path(name);
    EXPECT_EQ(Subsystem(exe).find("(Windows CUI)") != std::string::npos, true) << Subsystem(exe);
    std::string rc = Resources(exe);
    for (const char* entry : {"1001, \"11.0.2\"",
                              "1002, \"runtime/bin/server/jvm.dll\"",
                              "1003, \"-Xmx2g -Xmx64m\"",
                              "1004, \"app.jar;lib/a.jar;plugins/p.jar\"",
                              "1005, \"0415\"",
                              "1006, \"6\"",
                              "1007, \"1\"",
                              "1008, \"/install\"",
                              "1009, \"/remove\"",
                              "1011, \"eleven\"",
                              "1017, \"LedgerSvc\"",
                              "1018, \"Ledger service\"",
                              "1024, \"Tcpip;Dnscache\"",
                              "1025, \"1\"",
                              "1026, \"0\"",
                              "1027, \"logs/out.log\"",
                              "1028, \"logs/err.log\"",
                              "1030, \"Starting\"",
                              "1031, \"0\"",
                              "1032, \"9\"",
                              "1033, \"33\"",
                              "1040, \"forty\"",
                              "1042, \"1\"",
                              "1043, \"1\"",
                              " FILEVERSION 1, 2, 3, 4",
                              " PRODUCTVERSION 5, 6, 0, 0",
                              "BLOCK \"040704E4\"",
                              "VALUE \"CompanyName\", \"Tarnwick\"",
                              "VALUE \"ProductName\", \"Ledger\"",
                              "VALUE \"Comments\", \"none\"",
                              "VALUE \"FileVersion\", \"1.2\"",
                              "1, \"Already running.\\000\"",
                              "4, \"Keine Java-Laufzeit (mindestens %s).\\000\"",
                              "4, \"Pas de Java (%s).\\000\"",
                              "LANGUAGE 7, 1",
                              "LANGUAGE 12, 1"}) {
      EXPECT_TRUE(Has(rc, entry)) << entry;
    }
    // The main class is carried encoded; the splash bitmap, the custom manifest and the embedded
    // archive are resources of their own.
    EXPECT_FALSE(Has(rc, "1012, \"<null>\""));
    EXPECT_TRUE(Has(rc, "/* Type: bitmap")) << "splash";
    EXPECT_TRUE(Has(rc, "<assembly/>") || Has(rc, "/* Type: 24")) << "manifest";
    std::string archive = CommandOutput("wrestool -x --raw --type=10 --name=1 " + ShellQuote(exe));
    EXPECT_EQ(archive.substr(0, 4), std::string("\x01\0\0\0", 4));
    EXPECT_TRUE(Has(archive, std::string("\\extra.jar\0", 11)));
    EXPECT_TRUE(Has(archive, "PK extra"));
  }
  EXPECT_FALSE(Has(ReadWholeFile(scratch_.Path("in")), "tool"));
}

TEST_F(ProjectFileBuildTest, FlagsOverrideTheFileAndPrintConfigBuildsNothing) {
  testing_support::MakeJdkJar(scratch_, "app.jar",
                              "Main-Class: org.example.Main\nAdd-Opens: java.base/java.lang\n"
                              "Enable-Native-Access: ALL-UNNAMED\n");
  scratch_.Write(
      "app.ostrel.toml",
      "[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Xmx1g\"]\nmin_version = \"1.8\"\n");

  Result r = Ostrelc(
      "build app.ostrel.toml --print-config --console --x64-only --jvm-option=-Xmx2g "
      "--version-info file_version=3.1 --manifest none --service Svc");

  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const char* line :
       {"console = true", "x86 = false", "x64 = true", "file_version = \"3.1.0.0\"",
        "include = true", "manifest = \"none\"", "name = \"Svc\"", "min_version = \"9\"",
        "1003 \"--add-opens=java.base/java.lang=ALL-UNNAMED --enable-native-access=ALL-UNNAMED "
        "-Xmx2g\"",
        "# These options need Java 9 or later: the lowest accepted Java version is raised to 9."}) {
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
  }
  EXPECT_FALSE(Has(r.out, "-Xmx1g"));
  EXPECT_EQ(scratch_.List(),
            (std::vector<std::string>{"app.jar", "app.ostrel.toml", "stderr.txt", "stdout.txt"}));
}

// The service settings reach their configuration entries from the file and from the flags, and
// two dependencies stay two names that the launcher can tell apart.
TEST_F(ProjectFileBuildTest, ServiceSettingsReachTheirEntries) {
  testing_support::MakeJdkJar(scratch_, "app.jar", "Main-Class: org.example.Main\n");
  scratch_.Write("app.ostrel.toml",
                 "[app]\njar = \"app.jar\"\n[service]\nname = \"Svc\"\n"
                 "dependencies = [\"Tcpip\", \"Dnscache\"]\nreset_period = 600\n");

  Result r = Ostrelc(
      "build app.ostrel.toml --print-config --service-stop org.example.Main.halt "
      "--service-stop-timeout 5 --service-restart-delay 30 --service-restarts 3 --service-only");

  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  for (const char* line :
       {"1017 \"Svc\"", "1019 \"org.example.Main\"", "1020 \"halt\"", "1021 \"5\"", "1022 \"30\"",
        "1023 \"3\"", "1024 \"Tcpip;Dnscache\"", "1034 \"600\"", "1036 \"1\"",
        "dependencies = [\"Tcpip\", \"Dnscache\"]", "service_only = true"}) {
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
  }
  for (const char* flag : {"--service-stop halt", "--service-stop org.example.",
                           "--service-restarts -2", "--service-restart-delay x"}) {
    Result bad = Ostrelc(std::string("build app.ostrel.toml --print-config ") + flag);
    EXPECT_EQ(bad.exitCode, 2) << flag << "\n" << bad.out;
    EXPECT_NE(bad.err, "") << flag;
  }
}

TEST_F(ProjectFileBuildTest, ExitCodesSayWhatWentWrong) {
  testing_support::MakeJdkJar(scratch_, "app.jar", "Main-Class: Main\n");
  testing_support::MakeJdkJar(scratch_, "library.jar", "");
  scratch_.Write("bad.ostrel.toml", "[app]\njar = \"app.jar\"\n[jvm]\nsearch_order = \"9\"\n");
  scratch_.Write("lib.ostrel.toml", "[app]\njar = \"library.jar\"\n");
  const std::string folder = scratch_.path() + "/";
  struct Case {
    const char* arguments;
    int exitCode;
    std::string err;  // the start of standard error
  };
  const Case cases[] = {
      {"build bad.ostrel.toml", 2,
       "bad.ostrel.toml:4: jvm.search_order: each character must be a digit from 0 to 5\n"},
      {"build app.jar --min-java x", 2, "command line: --min-java: must begin with a digit\n"},
      {"build app.jar --version-info sixth=1", 2,
       "command line: --version-info sixth: unknown key\n"},
      {"build app.jar --version-info file_version=1.2.3.4.5", 2,
       "command line: --version-info file_version: has more than four parts\n"},
      {"build app.jar --x86-only --x64-only", 2, ""},
      {"build app.jar --no-such-flag", 2, ""},
      {"build app.jar --sign missing.p12", 2,
       "command line: --sign: no such certificate file: " + folder + "missing.p12\n"},
      {"build lib.ostrel.toml", 1, "Unable to parse executable JAR file.\n"},
      {"build lib.ostrel.toml --print-config", 1, "Unable to parse executable JAR file.\n"},
      {"build --help", 0, ""},
      {"init --help", 0, ""},
      {"--version", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Result r = Ostrelc(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    if (c.exitCode == 2) {
      EXPECT_NE(r.err, "");
    }
  }
  EXPECT_EQ(scratch_.List(),
            (std::vector<std::string>{"app.jar", "bad.ostrel.toml", "lib.ostrel.toml",
                                      "library.jar", "stderr.txt", "stdout.txt"}));
  EXPECT_TRUE(Has(Ostrelc("--version").out, "ostrelc "));
}

TEST_F(ProjectFileBuildTest, InitWritesABuildableTemplateAndNeverOverwrites) {
  testing_support::MakeJdkJar(scratch_, "app.v2.jar", "Main-Class: org.example.Main\n");

  Result first = Ostrelc("init app.v2.jar");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::string text = ReadWholeFile(scratch_.Path("app.v2.ostrel.toml"));
  EXPECT_TRUE(Has(text, "\njar = \"app.v2.jar\"\n"));
  EXPECT_TRUE(Has(text, "\n# main_class = \"org.example.Main\"\n"));
  EXPECT_TRUE(Has(text, "\n# search_order = \"012345\"\n"));
  EXPECT_TRUE(Has(text, "\n# setting_1039 = 1\n"));

  scratch_.Write("app.v2.ostrel.toml", "mine\n");
  Result again = Ostrelc("init app.v2.jar");
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_TRUE(Has(again.err, "already exists"));
  EXPECT_EQ(ReadWholeFile(scratch_.Path("app.v2.ostrel.toml")), "mine\n");

  scratch_.Write("app.v2.ostrel.toml", text);
  Result build = Ostrelc("build app.v2.ostrel.toml");
  EXPECT_EQ(build.exitCode, 0) << build.out << build.err;
  EXPECT_TRUE(Has(ReadWholeFile(scratch_.Path("app.v2.exe")), "MZ"));
}

TEST_F(ProjectFileBuildTest, SignedLauncherVerifiesAndAWrongPasswordLeavesItUnsigned) {
  testing_support::MakeJdkJar(scratch_, "app.jar", "Main-Class: Main\n");
  ASSERT_EQ(Shell("cd " + ShellQuote(scratch_.path()) +
                  " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem"
                  " -days 2 -subj '/CN=Ostrel Test' >/dev/null 2>&1"
                  " && openssl pkcs12 -export -out cert.p12 -inkey key.pem -in cert.pem"
                  " -passout pass:'s3cret $(x)' >/dev/null 2>&1"),
            0);
  scratch_.Write("password.txt", "s3cret $(x)");
  const std::string verify = "osslsigncode verify -CAfile " +
                             ShellQuote(scratch_.Path("cert.pem")) + " -in " +
                             ShellQuote(scratch_.Path("app.exe")) + " >/dev/null 2>&1";

  Result fromEnvironment =
      Ostrelc("build app.jar --sign cert.p12", "OSTREL_SIGN_PASSWORD='s3cret $(x)'");
  ASSERT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.out << fromEnvironment.err;
  EXPECT_EQ(Shell(verify), 0);

  Result fromFile = Ostrelc("build app.jar --sign cert.p12 --sign-password-file password.txt");
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.out << fromFile.err;
  EXPECT_EQ(Shell(verify), 0);

  Result wrong = Ostrelc("build app.jar --sign cert.p12", "OSTREL_SIGN_PASSWORD=wrong");
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_TRUE(Has(wrong.err, "the unsigned launcher is left as it was")) << wrong.err;
  EXPECT_NE(Shell(verify), 0);
  EXPECT_TRUE(Has(ReadWholeFile(scratch_.Path("app.exe")), "MZ"));

  Result noPassword = Ostrelc("build app.jar --sign cert.p12", "env -u OSTREL_SIGN_PASSWORD");
  EXPECT_EQ(noPassword.exitCode, 2);
  EXPECT_TRUE(Has(noPassword.err, "OSTREL_SIGN_PASSWORD")) << noPassword.err;
  // Nothing is left behind beside the launcher.
  for (const std::string& name : scratch_.List()) EXPECT_FALSE(Has(name, ".signing-")) << name;
}

}  // namespace
