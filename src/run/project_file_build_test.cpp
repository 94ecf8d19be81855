// ostrelc build from a project file, as a user runs it: the staged program in a child process,
// a real JAR, the real tools; each launcher is read back with the resource compiler and objdump.
#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/resource_file.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/test_jars.h"

namespace {

// The smallest zip archive there is, its end record alone, with a comment that marks it.
const std::string kExtraJar =
    std::string("PK\x05\x06", 4) + std::string(16, '\0') + std::string("\x05\x00", 2) + "extra";

using testing_support::CommandOutput;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;
using testing_support::WithoutLinkStamp;

using testing_support::CommandResult;

// GoogleTest creates a fresh fixture object for each test, so every test starts with a scratch_ of
// its own and can't see files another test wrote.
class ProjectFileBuildTest : public ::testing::Test {
 protected:
  // The arguments go into the shell line as they are, so a caller has to quote file names itself
  // with ShellQuote or single quotes. The environment text stands directly before the program, so
  // it may be variable assignments as well as a command prefix such as "timeout 60" or "env -u
  // NAME".
  CommandResult Ostrelc(const std::string& arguments, const std::string& environment = "") {
    // The cd makes relative paths in the arguments resolve against the scratch folder. It also
    // puts stdout.txt and stderr.txt there, which is why the tests that list the folder expect
    // those two names. OSTREL_STAGE_DIR must be a string literal that ends in a separator, because
    // "ostrelc" is joined straight onto it.
    std::string command = "cd " + ShellQuote(scratch_.path()) + " && " + environment + " '" +
                          OSTREL_STAGE_DIR "ostrelc' " + arguments + " >stdout.txt 2>stderr.txt";
    CommandResult result;
    // Each run overwrites both output files, so they are read back right away; a result stays
    // valid after later runs because it holds the text itself.
    result.exitCode = Shell(command);
    result.out = ReadWholeFile(scratch_.Path("stdout.txt"));
    result.err = ReadWholeFile(scratch_.Path("stderr.txt"));
    return result;
  }
  // The resources of a launcher as a resource script.
  std::string Resources(const std::string& exe) {
    // The second windres call runs when the first exits with an error. The error text of the first
    // is dropped, while that of the second is left visible to help with a failing test.
    return CommandOutput("x86_64-w64-mingw32-windres -J pe-x86-64 -i " + ShellQuote(exe) +
                         " -O rc 2>/dev/null || x86_64-w64-mingw32-windres -J coff -i " +
                         ShellQuote(exe) + " -O rc");
  }
  // Returns the one line of the objdump header listing that begins with "Subsystem"; a console
  // program shows "(Windows CUI)" in it.
  std::string Subsystem(const std::string& exe) {
    return CommandOutput("x86_64-w64-mingw32-objdump -p " + ShellQuote(exe) +
                         " | grep '^Subsystem'");
  }
  ScratchFolder scratch_;
};

// A plain substring search over the full length of both strings, so NUL bytes inside a std::string
// count. A part given as a character pointer ends at its first NUL, and an empty part is found in
// any text.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Sets keys in all the tables of one project file, builds a 32-bit and a 64-bit launcher from it,
// and expects the same entries in both. A new project file key should get a line in the file below
// and its entry in the list.
TEST_F(ProjectFileBuildTest, EveryKeyOfTheFileReachesTheLauncher) {
  testing_support::MakeJdkJar(scratch_, "in/app.jar",
                              "Main-Class: org.example.Main\nClass-Path: lib/a.jar\n");
  // The bytes are known in full, so the same constant can be searched for in the embedded archive
  // at the end of the loop.
  scratch_.Write("in/lib/extra.jar", kExtraJar);
  scratch_.Write("in/style/app.ico", ReadWholeFile(OSTREL_STAGE_DIR "res/icon.ico"));
  scratch_.MakeFolder("in");
  // The bitmap is made with ImageMagick. Without it the build could not succeed, so the test stops
  // here instead of reporting later errors.
  ASSERT_EQ(Shell("convert -size 4x4 xc:red bmp3:" + ShellQuote(scratch_.Path("in/splash.bmp"))),
            0);
  scratch_.Write("in/app.manifest", "<assembly/>\n");
  scratch_.MakeFolder("out");
  // The folder "../out" is taken from the project file's own folder, in/, so the launchers land in
  // out/ of the scratch folder. Some values are written in a form that must change on the way:
  // "-mx64m", the two-part version "5.6", the dependency list, and the message given once by
  // number and once by name.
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
      "class_data_sharing = \"off\"\n"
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

  // The command runs one folder above the project file, so a path in the file that was resolved
  // against the working directory would not be found.
  CommandResult r = Ostrelc("build in/app.ostrel.toml");
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // A good build must be silent on standard error, so a new warning for any of these keys fails
  // the test.
  EXPECT_EQ(r.err, "");

  for (const char* name : {"out/tool.exe", "out/tool64.exe"}) {
    SCOPED_TRACE(name);
    std::string exe = scratch_.Path(name);
    EXPECT_EQ(Subsystem(exe).find("(Windows CUI)") != std::string::npos, true) << Subsystem(exe);
    std::string rc = Resources(exe);
    // In 1004 the JAR and its Class-Path item gain "../in/", the way from out/ back to the JAR,
    // while the added plugins/p.jar stays as written. In 1003 "-mx64m" has become "-Xmx64m". The
    // version "5.6" is filled up to 5, 6, 0, 0. De-DE is language 0x0407, primary 7 plus
    // sublanguage 1 times 0x400, hence both "040704E4" and "LANGUAGE 7, 1"; French is 12, 1. The
    // German key 4 and the French key no_java both end up as message 4.
    for (const char* entry : {"1001, \"11.0.2\"",
                              "1002, \"runtime/bin/server/jvm.dll\"",
                              "1003, \"-Xmx2g -Xmx64m\"",
                              "1004, \"../in/app.jar;../in/lib/a.jar;plugins/p.jar\"",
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
                              "1044, \"0\"",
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
      // EXPECT rather than ASSERT lets one run report every entry that is absent, not just the
      // first.
      EXPECT_TRUE(Has(rc, entry)) << entry;
    }
    // The main class is carried encoded; the splash bitmap, the custom manifest and the embedded
    // archive are resources of their own.
    EXPECT_FALSE(Has(rc, "1012, \"<null>\""));
    // The resource script names a standard resource type in a comment, so the bitmap is recognised
    // by that comment and not by its pixels.
    EXPECT_TRUE(Has(rc, "/* Type: bitmap")) << "splash";
    // Type 24 is the Windows manifest type. Either the text itself or a resource of that type is
    // accepted, since the dump may show the content in another form than plain text.
    EXPECT_TRUE(Has(rc, "<assembly/>") || Has(rc, "/* Type: 24")) << "manifest";
    // Type 10 is raw data (RT_RCDATA). The raw bytes are taken with wrestool because the resource
    // script shows data in escaped form, in which kExtraJar could not be searched for.
    std::string archive = CommandOutput("wrestool -x --raw --type=10 --name=1 " + ShellQuote(exe));
    // The length 4 is given because a string built from the literal alone would end at its first
    // NUL. The bytes are the number 1 in little-endian order.
    EXPECT_EQ(archive.substr(0, 4), std::string("\x01\0\0\0", 4));
    // Ten characters and the closing NUL make 11. With the backslash in front and the NUL behind,
    // the match covers the whole last part of the stored name, not a piece of a longer one.
    EXPECT_TRUE(Has(archive, std::string("\\extra.jar\0", 11)));
    EXPECT_TRUE(Has(archive, kExtraJar));
  }
  EXPECT_FALSE(Has(ReadWholeFile(scratch_.Path("in")), "tool"));
}

// The project file and the flags disagree on purpose: the file gives -Xmx1g and the flag -Xmx2g.
// The flag's list has to replace the file's list, not extend it, while min_version, which no flag
// touches, keeps the file's value.
TEST_F(ProjectFileBuildTest, FlagsOverrideTheFileAndPrintConfigBuildsNothing) {
  testing_support::MakeJdkJar(scratch_, "app.jar",
                              "Main-Class: org.example.Main\nAdd-Opens: java.base/java.lang\n"
                              "Enable-Native-Access: ALL-UNNAMED\n");
  scratch_.Write(
      "app.ostrel.toml",
      "[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Xmx1g\"]\nmin_version = \"1.8\"\n");

  CommandResult r = Ostrelc(
      "build app.ostrel.toml --print-config --console --x64-only --jvm-option=-Xmx2g "
      "--version-info file_version=3.1 --manifest none --service Svc");

  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // Lines that start with "# 1" are the launcher's configuration entries shown as comments. Entry
  // 1003 holds the options derived from the JAR's Add-Opens and Enable-Native-Access in front of
  // the flag's -Xmx2g, but the options key must hold -Xmx2g alone; the line breaks around it in
  // the search text make sure of that. Version "3.1" is printed filled up to four parts.
  for (const char* line :
       {"console = true", "x86 = false", "x64 = true", "file_version = \"3.1.0.0\"",
        "include = true", "manifest = \"none\"", "name = \"Svc\"", "min_version = \"1.8\"",
        "\n# 1001 \"1.8\"\n", "\noptions = [\"-Xmx2g\"]\n",
        "# 1003 \"{9}--add-opens=java.base/java.lang=ALL-UNNAMED "
        "{22}--enable-native-access=ALL-UNNAMED -Xmx2g\"",
        "as java -jar does."}) {
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
  }
  EXPECT_FALSE(Has(r.out, "-Xmx1g"));
  // The comparison is with the complete listing, so a launcher or any leftover working file would
  // fail it. The two text files come from Ostrelc itself.
  EXPECT_EQ(scratch_.List(),
            (std::vector<std::string>{"app.jar", "app.ostrel.toml", "stderr.txt", "stdout.txt"}));
}

// What --print-config prints is a project file that builds the same launcher. For each row the
// launchers built from the JAR (or project file) and flags, and those built from the printed file,
// are the same bytes apart from the link time stamp and checksum; and the printed file printed
// again gives the same text, so no list grows from one round to the next.
TEST_F(ProjectFileBuildTest, PrintedConfigBuildsTheSameLauncher) {
  // The flags name these files relative to the scratch folder, where the command runs, but the
  // printed project file is saved in a row folder below it. The printed paths must therefore be in
  // a form that still reaches shared/ from there.
  scratch_.MakeFolder("shared/lib");
  testing_support::MakeJdkJar(scratch_, "shared/lib/one.jar", "");
  testing_support::MakeJdkJar(scratch_, "shared/lib/two.jar", "");
  testing_support::MakeJdkJar(scratch_, "shared/extra.jar", "");
  scratch_.Write("shared/app.ico", ReadWholeFile(OSTREL_STAGE_DIR "res/icon.ico"));
  scratch_.Write("shared/app.manifest", "<assembly/>\n");
  ASSERT_EQ(Shell("convert -size 4x4 xc:red bmp3:" + ShellQuote(scratch_.Path("shared/art.bmp"))),
            0);
  const std::string plain = "Main-Class: org.example.Main\n";
  const std::string withOptions =
      "Main-Class: org.example.Main\nClass-Path: lib/a.jar lib/b.jar\n"
      "Add-Opens: java.base/java.lang java.base/java.util\nEnable-Native-Access: ALL-UNNAMED\n";
  struct Case {
    // Shown by SCOPED_TRACE with each failure, so it should tell the rows apart.
    const char* name;
    std::string manifest;  // of app.jar
    std::string project;   // app.ostrel.toml, the input when not empty; else app.jar is
    // Text for the shell, so values with spaces carry their own single quotes. It is given to the
    // first build and to --print-config, but not to the build from the printed file.
    std::string flags;
    // The names expected in the row's folder: app.exe by default, app-x64.exe for the 64-bit one,
    // or the name set by the exe key. A launcher left out of this list would be neither compared
    // nor removed.
    std::vector<const char*> launchers;
  };
  // Each row exercises a group of settings that must survive being printed and read again,
  // including quotes, backslashes and letters beyond ASCII. The company name is split in two
  // literals because the "c" after \xaf is a hexadecimal digit and would otherwise be read as part
  // of the escape.
  const Case cases[] = {
      {"a plain JAR", plain, "", "", {"app.exe"}},
      {"class path and options from the manifest",
       withOptions,
       "",
       "--jvm-option=-Xmx2g --jvm-option=-Dhttp.agent=x --min-java 1.8",
       {"app.exe"}},
      {"64-bit only", plain, "", "--x64-only", {"app-x64.exe"}},
      {"both, console", plain, "", "--x64 --console", {"app.exe", "app-x64.exe"}},
      {"embedded JARs and a bundled runtime",
       plain,
       "",
       "--embed shared/lib --embed shared/extra.jar --jvm-dll runtime/bin/server/jvm.dll",
       {"app.exe"}},
      {"service",
       plain,
       "",
       "--service 'Ledger Svc' --service-stop org.example.Main.halt --service-restarts 3 "
       "--service-stop-timeout 5 --service-only",
       {"app.exe"}},
      {"version information",
       plain,
       "",
       "--version-info file_version=1.2.3.4 --version-info language=de-DE "
       "--version-info 'company_name=Tarnw\xc3\xaf"
       "ck \"Q\" \\ x' --version-info product_name=Ledger",
       {"app.exe"}},
      {"single instance, splash, icon, manifest file, download page",
       plain,
       "",
       "--single-instance front --splash shared/art.bmp --icon shared/app.ico "
       "--manifest shared/app.manifest --download-page https://example.com/java",
       {"app.exe"}},
      {"project file: messages, lists and quotes",
       withOptions,
       "[app]\njar = \"app.jar\"\nadd_class_path = [\"plugins/p.jar\", \"x y.jar\"]\n"
       "single_instance = \"off\"\n"
       "[output]\nexe = \"tool.exe\"\nstdout = \"logs/out.log\"\nstdout_append = true\n"
       "[jvm]\noptions = [\"-Xmx1g\", \"-mx64m\"]\nsearch_order = \"0415\"\n"
       "[service]\nname = \"Svc\"\ndescription = \"a \\\"quoted\\\" \\\\ text\"\n"
       "dependencies = [\"Tcpip\", \"Dnscache\"]\n"
       "[messages.default]\nalready_running = \"Already running.\"\n"
       "[messages.de-DE]\n4 = \"Keine Java-Laufzeit (mindestens %s).\"\n"
       "[messages.fr]\nno_java = \"Pas de Java (%s).\"\n"
       "[reserved]\nsetting_1006 = 6\nsetting_1040 = \"forty\"\n",
       "",
       {"tool.exe"}},
      {"project file: main class and class path of a library JAR",
       "Class-Path: lib/a.jar\n",
       "[app]\njar = \"app.jar\"\nmain_class = \"org.example.Other\"\n"
       "class_path = [\"app.jar\", \"lib/c.jar\"]\nadd_class_path = [\"extra.jar\"]\n",
       "--x64",
       {"app.exe", "app-x64.exe"}},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row has a folder of its own, so launchers with the same name from different rows can't
    // be mistaken for each other.
    const std::string folder = "row" + std::to_string(row++) + "/";
    testing_support::MakeJdkJar(scratch_, folder + "app.jar", c.manifest);
    std::string input = folder + "app.jar";
    // When the row has a project text, the project file replaces the JAR as the input, and the JAR
    // is then reached through its app.jar key.
    if (!c.project.empty()) input = scratch_.Write(folder + "app.ostrel.toml", c.project);

    CommandResult built = Ostrelc("build " + ShellQuote(input) + " " + c.flags);
    ASSERT_EQ(built.exitCode, 0) << built.out << built.err;
    // Kept in the order of c.launchers, since the second round compares by index.
    std::vector<std::string> first;
    for (const char* launcher : c.launchers) {
      first.push_back(WithoutLinkStamp(ReadWholeFile(scratch_.Path(folder + launcher))));
      // Two empty strings would compare equal below and prove nothing, so an empty launcher ends
      // the test here.
      ASSERT_NE(first.back(), "") << launcher;
      // Without the removal, a second build that wrote nothing would leave the first launcher in
      // place, and it would be compared with itself.
      std::filesystem::remove(scratch_.Path(folder + launcher));
    }
    CommandResult printed =
        Ostrelc("build " + ShellQuote(input) + " " + c.flags + " --print-config");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    // The printed file is saved beside the JAR, so the second build puts its launchers in the same
    // folder as the first.
    const std::string saved = scratch_.Write(folder + "printed.toml", printed.out);

    // No flags are passed: all that the flags changed must now be in the printed file.
    CommandResult again = Ostrelc("build " + ShellQuote(saved));
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err << printed.out;
    for (size_t i = 0; i < c.launchers.size(); ++i) {
      std::string second = WithoutLinkStamp(ReadWholeFile(scratch_.Path(folder + c.launchers[i])));
      // The == stands inside EXPECT_TRUE so that a difference prints the launcher's name and the
      // project file, not two binary images.
      EXPECT_TRUE(second == first[i]) << c.launchers[i] << " differs; printed:\n" << printed.out;
    }
    CommandResult reprinted = Ostrelc("build " + ShellQuote(saved) + " --print-config");
    ASSERT_EQ(reprinted.exitCode, 0) << reprinted.err;
    // Printing must be stable: options taken from the JAR's manifest, for example, would grow the
    // list if they were printed as options of the project and then added from the JAR again.
    EXPECT_EQ(reprinted.out, printed.out);
  }
}

// A value too long for the launcher ends --print-config with a message and an exit code the
// documentation gives (2 where the check at load catches it, else 1), never with an abort, and
// prints no half a project file.
TEST_F(ProjectFileBuildTest, PrintConfigOfAValueTooLongEndsWithAMessage) {
  testing_support::MakeJdkJar(scratch_, "app.jar", "Main-Class: org.example.Main\n");
  // 70000 lies above 65535, the largest 16-bit count, yet below the 128 KiB that Linux allows for
  // a single argument, so the value still reaches the program.
  const std::string tooLong(70000, 'd');
  for (const std::string& flags :
       {"--jvm-dll " + tooLong, "--service " + tooLong, "--jvm-option=-D" + tooLong}) {
    // Twelve characters are enough to name the flag and keep the 70000 letters out of a failure
    // message.
    SCOPED_TRACE(flags.substr(0, 12));
    CommandResult r = Ostrelc("build app.jar --print-config " + flags);
    EXPECT_TRUE(r.exitCode == 1 || r.exitCode == 2) << r.exitCode << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out.size() << " bytes on standard output";
    EXPECT_NE(r.err, "");
    // "terminate called" is what the GNU C++ runtime prints when an exception is not caught.
    EXPECT_FALSE(Has(r.err, "terminate called")) << r.err.substr(0, 200);
  }
}

// The service settings reach their configuration entries from the file and from the flags, and
// two dependencies stay two names that the launcher can tell apart.
TEST_F(ProjectFileBuildTest, ServiceSettingsReachTheirEntries) {
  testing_support::MakeJdkJar(scratch_, "app.jar", "Main-Class: org.example.Main\n");
  // The name, the dependencies and the reset period come from the file, and the remaining service
  // settings from flags. Neither source may wipe out what the other has set in the same table.
  scratch_.Write("app.ostrel.toml",
                 "[app]\njar = \"app.jar\"\n[service]\nname = \"Svc\"\n"
                 "dependencies = [\"Tcpip\", \"Dnscache\"]\nreset_period = 600\n");

  CommandResult r = Ostrelc(
      "build app.ostrel.toml --print-config --service-stop org.example.Main.halt "
      "--service-stop-timeout 5 --service-restart-delay 30 --service-restarts 3 --service-only");

  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // The stop method is split at its last dot: org.example.Main.halt gives the class in 1019 and
  // "halt" in 1020. The dependencies are joined with ";" in entry 1024 but printed as a list of
  // two in the project file.
  for (const char* line :
       {"1017 \"Svc\"", "1019 \"org.example.Main\"", "1020 \"halt\"", "1021 \"5\"", "1022 \"30\"",
        "1023 \"3\"", "1024 \"Tcpip;Dnscache\"", "1034 \"600\"", "1036 \"1\"",
        "dependencies = [\"Tcpip\", \"Dnscache\"]", "service_only = true"}) {
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
  }
  // The values fail for different reasons: "halt" has no class, "org.example." has nothing after
  // its last dot, -2 is a negative count that is not accepted, and "x" is no number. Each counts
  // as a usage error, exit code 2, and needs a message.
  for (const char* flag : {"--service-stop halt", "--service-stop org.example.",
                           "--service-restarts -2", "--service-restart-delay x"}) {
    CommandResult bad = Ostrelc(std::string("build app.ostrel.toml --print-config ") + flag);
    EXPECT_EQ(bad.exitCode, 2) << flag << "\n" << bad.out;
    EXPECT_NE(bad.err, "") << flag;
  }
}

// The class path taken from the JAR is relative to the JAR's folder; the launcher reads it
// relative to its own. Wherever the project file, the JAR and the output folder lie, the items
// reach the JAR and its Class-Path from the launchers' folder; absolute and blank items, and a
// class path the project sets, stay as they are.
TEST_F(ProjectFileBuildTest, ClassPathReachesTheJarFromTheLaunchersFolder) {
  // The two spaces before /opt/b.jar are deliberate: they make a blank item, which shows up as
  // ";;" in the expected class paths and must not gain a folder in front.
  const std::string manifest = "Main-Class: demo.Main\nClass-Path: lib/a.jar  /opt/b.jar\n";
  for (const char* jar : {"proj/target/app.jar", "jars/app.jar", "proj/app.jar"}) {
    testing_support::MakeJdkJar(scratch_, jar, manifest);
  }
  scratch_.MakeFolder("proj/out");
  scratch_.MakeFolder("elsewhere");
  struct Case {
    const char* name;
    const char* project;  // written as proj/app.ostrel.toml; empty: none
    const char* arguments;
    // The complete value, items joined by ";". The check puts quotes and line breaks around it, so
    // an extra or missing item fails.
    const char* classPath;  // entry 1004
  };
  // Without an output folder the launchers lie beside the project file, in proj/. From there
  // ../jars/app.jar keeps its path, and lib/a.jar becomes ../jars/lib/a.jar. With dir = "out" they
  // lie one level deeper, so a JAR in proj/ is reached as ../app.jar. Once class_path is set,
  // neither the JAR nor its Class-Path is added, and only the added items follow.
  const Case cases[] = {
      {"the usual target folder", "[app]\njar = \"target/app.jar\"\n", "build proj/app.ostrel.toml",
       "target/app.jar;target/lib/a.jar;;/opt/b.jar"},
      {"a sibling folder", "[app]\njar = \"../jars/app.jar\"\n", "build proj/app.ostrel.toml",
       "../jars/app.jar;../jars/lib/a.jar;;/opt/b.jar"},
      {"beside the project, built elsewhere", "[app]\njar = \"app.jar\"\n[output]\ndir = \"out\"\n",
       "build proj/app.ostrel.toml", "../app.jar;../lib/a.jar;;/opt/b.jar"},
      {"the output folder given as a flag", "", "build jars/app.jar --output-dir elsewhere",
       "../jars/app.jar;../jars/lib/a.jar;;/opt/b.jar"},
      {"the same folder", "[app]\njar = \"app.jar\"\n", "build proj/app.ostrel.toml",
       "app.jar;lib/a.jar;;/opt/b.jar"},
      {"a class path of the project's own",
       "[app]\njar = \"../jars/app.jar\"\nclass_path = [\"x.jar\"]\nadd_class_path = [\"y.jar\"]\n",
       "build proj/app.ostrel.toml", "x.jar;y.jar"},
      {"an added item after the moved ones",
       "[app]\njar = \"target/app.jar\"\nadd_class_path = [\"y.jar\"]\n",
       "build proj/app.ostrel.toml", "target/app.jar;target/lib/a.jar;;/opt/b.jar;y.jar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row without a project text leaves the file of the row before in place; this does no harm,
    // as such a row names the JAR on the command line.
    if (*c.project != '\0') scratch_.Write("proj/app.ostrel.toml", c.project);
    CommandResult r = Ostrelc(std::string(c.arguments) + " --print-config");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "\n# 1004 \"" + std::string(c.classPath) + "\"\n")) << r.out;
  }
}

// A JAR folder that no class-path item can carry is refused before anything is built, naming
// the setting; a class path of the project's own does not need it.
TEST_F(ProjectFileBuildTest, AJarFolderTheClassPathCannotCarryIsRefused) {
  // A semicolon and a line break are both legal in Linux folder names, but the first separates
  // class-path items and the second is a control character.
  for (const char* jar : {"a;b/app.jar", "line\nbreak/app.jar"}) {
    testing_support::MakeJdkJar(scratch_, jar, "Main-Class: demo.Main\n");
  }
  // Both project files use the same JAR in the same folder and differ only in class_path, so the
  // different outcomes can be due to nothing else.
  scratch_.Write("semicolon.ostrel.toml", "[app]\njar = \"a;b/app.jar\"\n");
  scratch_.Write("own.ostrel.toml", "[app]\njar = \"a;b/app.jar\"\nclass_path = [\"a.jar\"]\n");
  struct Case {
    const char* arguments;
    int exitCode;
    const char* err;
  };
  // The line break row needs "--output-dir .": a launcher built from a JAR is otherwise put beside
  // it, and the folder would then not be part of the class path. The single quotes carry the line
  // break through the shell, and the message shows it as U+000A.
  const Case cases[] = {
      {"build semicolon.ostrel.toml --x64-only", 2,
       "semicolon.ostrel.toml: app.jar: the JAR's folder as the launcher reaches it, a;b, holds "
       "\";\", which separates the launcher's class-path items: move the JAR or the launchers, or "
       "set app.class_path\n"},
      {"build 'line\nbreak/app.jar' --output-dir . --x64-only", 2,
       "command line: app.jar: the JAR's folder as the launcher reaches it must not hold the "
       "control character U+000A: move the JAR or the launchers, or set app.class_path\n"},
      {"build own.ostrel.toml --x64-only", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    CommandResult r = Ostrelc(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    // The whole text is compared, so the successful build must also leave standard error empty.
    EXPECT_EQ(r.err, c.err);
  }
  // Only the build whose class path needs no JAR folder wrote a launcher.
  EXPECT_TRUE(std::filesystem::exists(scratch_.Path("app-x64.exe")));
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("a;b/app-x64.exe")));
}

// Exit code 2 stands for a wrong command line or setting, and 1 for a JAR that can't be read or
// has no main class. Each row also fixes how its message starts, where one is given.
TEST_F(ProjectFileBuildTest, ExitCodesSayWhatWentWrong) {
  testing_support::MakeJdkJar(scratch_, "app.jar", "Main-Class: Main\n");
  // Without a Main-Class entry the JAR can be read but not started, which leads to "Unable to
  // parse executable JAR file."
  testing_support::MakeJdkJar(scratch_, "library.jar", "");
  // The key search_order is on the fourth line of this text, which is the ":4" in the expected
  // message. Adding a line above it changes that number.
  scratch_.Write("bad.ostrel.toml", "[app]\njar = \"app.jar\"\n[jvm]\nsearch_order = \"9\"\n");
  scratch_.Write("lib.ostrel.toml", "[app]\njar = \"library.jar\"\n");
  // Only the name's end decides: ".toml" in any case is a project file, anything else a JAR.
  scratch_.Write("UPPER.TOML", "[app]\njar = \"app.jar\"\n");
  // The content is a valid project file, so the refusal of app.toml.bak shows that the name alone
  // was looked at.
  scratch_.Write("app.toml.bak", "[app]\njar = \"app.jar\"\n");
  scratch_.Write("broken.jar", "no zip");
  scratch_.Write("fake.p12", "not checked before the password");
  // Pipes are refused as project files, certificates and password files: read, they would keep
  // the command waiting for a writer.
  for (const char* pipe : {"pipe.toml", "pipe.p12", "pipe.pw"}) {
    ASSERT_EQ(Shell("mkfifo " + ShellQuote(scratch_.Path(pipe))), 0);
  }
  // The messages about files name the full path, though the command line gives a relative one.
  const std::string folder = scratch_.path() + "/";
  const std::string unreadable = "Unable to read from file: " + folder + "broken.jar\n";
  struct Case {
    const char* arguments;
    int exitCode;
    // An empty string accepts any text here; for a row that fails, the loop still demands that
    // there is some.
    std::string err;  // the start of standard error
  };
  // The row with \x1b and \x07 passes a terminal control sequence as the command name; the message
  // must show those bytes as escapes instead of sending them to the terminal. The two rows with
  // conflicting or unknown flags leave the wording open.
  const Case cases[] = {
      {"build pipe.toml", 2,
       "pipe.toml: the project file is not a regular file (a pipe or a device).\n"},
      {"build UPPER.TOML --print-config", 0, ""},
      {"build app.toml.bak", 1, "Unable to read from file: " + folder + "app.toml.bak\n"},
      {"bogus", 2,
       "ostrelc: bogus: no such command; the commands are build, init, inspect and modules "
       "(ostrelc --help).\n"},
      {"'bo\x1b]0;x\x07gus' build", 2, "ostrelc: bo\\x1B]0;x\\x07gus: no such command"},
      {"", 2, "A subcommand is required"},
      // The three commands agree: a JAR that cannot be read is exit code 1.
      {"build broken.jar", 1, unreadable},
      {"init broken.jar", 1, unreadable},
      {"inspect broken.jar", 1, unreadable},
      {"build app.jar --sign pipe.p12", 2,
       "command line: --sign: not a regular file: " + folder + "pipe.p12\n"},
      {"build app.jar --sign fake.p12 --sign-password-file pipe.pw", 2,
       "command line: --sign-password-file: not a regular file: " + folder + "pipe.pw\n"},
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
    // A command that waits on a pipe ends with the time limit's 124.
    CommandResult r = Ostrelc(c.arguments, "timeout 60");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    if (c.exitCode != 0) {
      EXPECT_NE(r.err, "");
    }
  }
  // The complete listing shows that no row, including those that got as far as reading a good JAR,
  // left a launcher or a partial file. Capitals sort before small letters, so UPPER.TOML comes
  // first.
  EXPECT_EQ(scratch_.List(), (std::vector<std::string>{
                                 "UPPER.TOML", "app.jar", "app.toml.bak", "bad.ostrel.toml",
                                 "broken.jar", "fake.p12", "lib.ostrel.toml", "library.jar",
                                 "pipe.p12", "pipe.pw", "pipe.toml", "stderr.txt", "stdout.txt"}));
  EXPECT_TRUE(Has(Ostrelc("--version").out, "ostrelc "));
}

// The JAR's name holds two dots on purpose: only the last ending may be cut, giving
// app.v2.ostrel.toml and app.v2.exe.
TEST_F(ProjectFileBuildTest, InitWritesABuildableTemplateAndNeverOverwrites) {
  testing_support::MakeJdkJar(scratch_, "app.v2.jar", "Main-Class: org.example.Main\n");

  CommandResult first = Ostrelc("init app.v2.jar");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::string text = ReadWholeFile(scratch_.Path("app.v2.ostrel.toml"));
  // The jar key is the one active setting checked here; the others must appear behind "# ",
  // main_class with the value found in the JAR. The line breaks in the search texts tie them to
  // whole lines.
  EXPECT_TRUE(Has(text, "\njar = \"app.v2.jar\"\n"));
  EXPECT_TRUE(Has(text, "\n# main_class = \"org.example.Main\"\n"));
  EXPECT_TRUE(Has(text, "\n# search_order = \"012345\"\n"));
  EXPECT_TRUE(Has(text, "\n# setting_1039 = 1\n"));
  EXPECT_TRUE(Has(text, "\n# class_data_sharing = \"auto\"\n"));

  // Content that init would not write itself, so the check after the second run can tell an
  // untouched file from one written anew.
  scratch_.Write("app.v2.ostrel.toml", "mine\n");
  CommandResult again = Ostrelc("init app.v2.jar");
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_TRUE(Has(again.err, "already exists"));
  EXPECT_EQ(ReadWholeFile(scratch_.Path("app.v2.ostrel.toml")), "mine\n");

  // Puts the template back, because the file holds "mine" since the overwrite check and could not
  // be built.
  scratch_.Write("app.v2.ostrel.toml", text);
  CommandResult build = Ostrelc("build app.v2.ostrel.toml");
  EXPECT_EQ(build.exitCode, 0) << build.out << build.err;
  // "MZ" are the two bytes a Windows program begins with. The search accepts them at any position,
  // so this is a rough check that a program was written.
  EXPECT_TRUE(Has(ReadWholeFile(scratch_.Path("app.v2.exe")), "MZ"));
}

// A JAR's name goes into the file init writes as a TOML string that reads back to the same name,
// and into its opening comment without a line break or control character that could end it. A
// name that is not UTF-8 cannot be held by a project file at all, and is refused.
TEST_F(ProjectFileBuildTest, InitWritesAFileThatNamesTheJarExactly) {
  // One JAR is made under a plain name and then copied, so each row differs in the file name
  // alone.
  const std::string jar = testing_support::MakeJdkJar(scratch_, "made.jar", "Main-Class: M\n");
  struct Case {
    const char* name;
    std::string jarName;
    // For these names the test stops after reading the file back; for the others it also runs the
    // build with --print-config.
    bool controls;  // the name holds control characters
  };
  // Each name must survive three readers: the shell, the file system and the TOML parser. The
  // bytes \xe2\x80\xa8 are U+2028, a line separator beyond ASCII, and the four bytes after it are
  // a character outside the 16-bit range. If a shell ever expanded the name with $(touch PWNED), a
  // file PWNED would appear, which is checked after the loop.
  const Case cases[] = {
      {"line break", "new\nline.jar", true},
      {"carriage return and other controls", "cr\r\x01\x1b[2J\x7f.jar", true},
      {"tab", "tab\there.jar", true},
      {"quotes", "say \"hi\" 'there'.jar", false},
      {"backslashes", "back\\slash\\.jar", false},
      {"shell syntax and a leading dash", "-$(touch PWNED)`x`#.jar", false},
      {"letters beyond ASCII", "M\xc3\xbcller \xe2\x80\xa8 \xf0\x9f\x98\x80.jar", false},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = "init" + std::to_string(row++) + "/";
    scratch_.MakeFolder(folder);
    std::filesystem::copy_file(jar, scratch_.Path(folder + c.jarName));
    CommandResult r = Ostrelc("init " + ShellQuote(folder + c.jarName));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Cuts the four characters of ".jar", so each name in the table has to end in exactly that.
    std::string stem = c.jarName.substr(0, c.jarName.size() - 4);
    std::string written = scratch_.Path(folder + stem + ".ostrel.toml");
    toml::table file;
    // The file is read with a TOML parser instead of a text search, because what counts is the
    // value after unescaping. A parse error ends the test and prints the file.
    try {
      file = toml::parse_file(written);
    } catch (const toml::parse_error& error) {
      FAIL() << error << "\n" << ReadWholeFile(written);
    }
    // A missing key gives an empty string, which equals none of the names, so it fails as well.
    EXPECT_EQ(file["app"]["jar"].value_or(std::string()), c.jarName);
    size_t keys = 0;
    // Adds up the keys of each top-level table and counts a value outside a table as 1. A line
    // break that escaped from the opening comment could show up as an extra key and make the sum
    // larger than 1.
    for (const auto& [section, table] : file)
      keys += table.as_table() ? table.as_table()->size() : 1;
    EXPECT_EQ(keys, 1u) << "only app.jar is set";
    if (!c.controls) {
      CommandResult build = Ostrelc("build " + ShellQuote(written) + " --print-config");
      EXPECT_EQ(build.exitCode, 0) << build.err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("PWNED")));

  // 0xFC is a u with two dots in Latin-1 but is not valid in UTF-8. Linux accepts the name all the
  // same, so the copy works and the refusal has to come from init.
  std::filesystem::copy_file(jar, scratch_.Path("M\xfcller.jar"));
  CommandResult latin1 = Ostrelc("init " + ShellQuote("M\xfcller.jar"));
  EXPECT_EQ(latin1.exitCode, 2);
  EXPECT_TRUE(Has(latin1.err,
                  "app.jar: is not valid UTF-8, which a project file cannot hold: "
                  "M\\xFCller.jar"))
      << latin1.err;
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("M\xfcller.ostrel.toml")));
}

TEST_F(ProjectFileBuildTest, SignedLauncherVerifiesAndAWrongPasswordLeavesItUnsigned) {
  testing_support::MakeJdkJar(scratch_, "app.jar", "Main-Class: Main\n");
  // The certificate is self-signed, so it can serve as its own root when the signature is
  // verified. The password holds a space and $(x) to catch a place where it passes through a shell
  // unquoted. With -nodes the key stays unencrypted, so the exports need no password for it.
  ASSERT_EQ(Shell("cd " + ShellQuote(scratch_.path()) +
                  " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem"
                  " -days 2 -subj '/CN=Ostrel Test' >/dev/null 2>&1"
                  " && openssl pkcs12 -export -out cert.p12 -inkey key.pem -in cert.pem"
                  " -passout pass:'s3cret $(x)' >/dev/null 2>&1"),
            0);
  // Holds the same password as the certificate, with no line break at the end.
  scratch_.Write("password.txt", "s3cret $(x)");
  // The command is used for its exit code alone: 0 for a valid signature. An unsigned launcher
  // fails it too, which the later checks rely on.
  const std::string verify = "osslsigncode verify -CAfile " +
                             ShellQuote(scratch_.Path("cert.pem")) + " -in " +
                             ShellQuote(scratch_.Path("app.exe")) + " >/dev/null 2>&1";

  CommandResult fromEnvironment =
      Ostrelc("build app.jar --sign cert.p12", "OSTREL_SIGN_PASSWORD='s3cret $(x)'");
  ASSERT_EQ(fromEnvironment.exitCode, 0) << fromEnvironment.out << fromEnvironment.err;
  EXPECT_EQ(Shell(verify), 0);

  CommandResult fromFile =
      Ostrelc("build app.jar --sign cert.p12 --sign-password-file password.txt");
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.out << fromFile.err;
  EXPECT_EQ(Shell(verify), 0);

  // The launcher is built before the signing fails, so app.exe replaces the signed one from the
  // step before: it exists, starts as a program should, and does not verify.
  CommandResult wrong = Ostrelc("build app.jar --sign cert.p12", "OSTREL_SIGN_PASSWORD=wrong");
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_TRUE(Has(wrong.err, "the unsigned launcher is left as it was")) << wrong.err;
  EXPECT_NE(Shell(verify), 0);
  EXPECT_TRUE(Has(ReadWholeFile(scratch_.Path("app.exe")), "MZ"));

  // The env -u removes a variable the test process may have inherited, so the result does not
  // depend on the machine. A missing password is a usage error, exit code 2, unlike a wrong one,
  // which gives 1.
  CommandResult noPassword =
      Ostrelc("build app.jar --sign cert.p12", "env -u OSTREL_SIGN_PASSWORD");
  EXPECT_EQ(noPassword.exitCode, 2);
  EXPECT_TRUE(Has(noPassword.err, "OSTREL_SIGN_PASSWORD")) << noPassword.err;

  // A certificate without a password: an empty variable or an empty file gives it, and unset is
  // still refused.
  ASSERT_EQ(Shell("cd " + ShellQuote(scratch_.path()) +
                  " && openssl pkcs12 -export -out open.p12 -inkey key.pem -in cert.pem"
                  " -passout pass: >/dev/null 2>&1"),
            0);
  scratch_.Write("empty.txt", "");
  struct Case {
    const char* name;
    const char* arguments;
    const char* environment;
    // Also tells whether the launcher must verify afterwards: it does for 0 and does not for any
    // other code.
    int exitCode;
  } cases[] = {
      {"empty variable", "", "OSTREL_SIGN_PASSWORD=", 0},
      {"empty file", "--sign-password-file empty.txt", "env -u OSTREL_SIGN_PASSWORD", 0},
      {"empty file wins over the variable", "--sign-password-file empty.txt",
       "OSTREL_SIGN_PASSWORD=wrong", 0},
      {"unset", "", "env -u OSTREL_SIGN_PASSWORD", 2},
      {"a password the certificate has not", "", "OSTREL_SIGN_PASSWORD=wrong", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a fresh unsigned launcher, and the next line confirms that it does not
    // verify. Otherwise a signature left by the row before could pass for a new one.
    ASSERT_EQ(Ostrelc("build app.jar").exitCode, 0);
    ASSERT_NE(Shell(verify), 0);
    CommandResult r =
        Ostrelc(std::string("build app.jar --sign open.p12 ") + c.arguments, c.environment);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    // Compares two yes-or-no answers, so it fails both when a successful run leaves the launcher
    // unsigned and when a failed run leaves it signed.
    EXPECT_EQ(Shell(verify) == 0, c.exitCode == 0);
  }
  // Nothing is left behind beside the launcher.
  for (const std::string& name : scratch_.List()) EXPECT_FALSE(Has(name, ".signing-")) << name;
}

}  // namespace
