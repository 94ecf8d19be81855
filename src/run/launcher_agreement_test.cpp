// What the build accepts, its launcher accepts: values a launcher would refuse at every start
// (exit code 202), and manifest values that could not reach it whole, stop `ostrelc` with exit
// code 2 and a message naming the key, flag or manifest header, and nothing is written. The
// staged program runs in a child process on real JARs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/test_jars.h"

namespace fs = std::filesystem;

namespace {

// An archive with no entries: the smallest file the build takes as a JAR.
const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

using testing_support::MakeZipJar;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::ShellQuote;

using testing_support::CommandResult;

class LauncherAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string plain = "Manifest-Version: 1.0\nMain-Class: a.Main\n";
    MakeZipJar(scratch_, "jars/app.jar", &plain);
    const std::string latin1 =
        "Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path: lib/M\xfcller.jar lib/b.jar\n";
    MakeZipJar(scratch_, "jars/latin1.jar", &latin1);
    const std::string semicolon =
        "Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path: lib/a;b.jar\n";
    MakeZipJar(scratch_, "jars/semicolon.jar", &semicolon);
    for (const char* name : {"jars/con.jar", "jars/x:y.jar", "jars/lib.jar", "other/LIB.jar",
                             "dev/NUL.jar", "dev/ok.jar", "case/Lib.jar"}) {
      scratch_.Write(name, kEmptyZip);
    }
  }

  // Runs the staged ostrelc in the scratch folder with the arguments as given (already quoted).
  CommandResult Ostrelc(const std::string& arguments) {
    std::string command = "cd " + ShellQuote(scratch_.path()) +
                          " && '" OSTREL_STAGE_DIR "ostrelc' " + arguments +
                          " >stdout.txt 2>stderr.txt </dev/null";
    int status = std::system(command.c_str());
    CommandResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWholeFile(scratch_.Path("stdout.txt"));
    result.err = ReadWholeFile(scratch_.Path("stderr.txt"));
    return result;
  }

  ScratchFolder scratch_;
};

TEST_F(LauncherAgreement, WhatNoLauncherCouldUseEndsWithExitCodeTwo) {
  struct Case {
    const char* name;
    std::string arguments;
    std::string project;  // written to app.ostrel.toml when not empty
    std::string error;    // a line of standard error; DIR stands for the scratch folder
  };
  const Case cases[] = {
      {"minimum with an empty part", "build jars/app.jar --min-java 1..8", "",
       "command line: --min-java: is not a version: numbers separated by single \".\" or "
       "\"_\", such as \"17.0.2\" or \"1.8.0_291\""},
      {"minimum ending in a dot", "build jars/app.jar --min-java 17.", "",
       "command line: --min-java: is not a version"},
      {"minimum ending in an underscore", "build jars/app.jar --min-java 1.8.0_", "",
       "command line: --min-java: is not a version"},
      {"minimum in a project file", "build app.ostrel.toml",
       "[app]\njar = \"jars/app.jar\"\n\n[jvm]\nmin_version = \"1..8\"\n",
       "app.ostrel.toml:5: jvm.min_version: is not a version"},
      {"device name", "build jars/app.jar --embed jars/con.jar", "",
       "command line: --embed: DIR/jars/con.jar: the launcher cannot extract a file named "
       "\"con.jar\": it is a Windows device name"},
      {"drive colon", "build jars/app.jar --embed jars/x:y.jar", "",
       "command line: --embed: DIR/jars/x:y.jar: the launcher cannot extract a file named "
       "\"x:y.jar\": it holds a character Windows file names cannot hold"},
      {"same JAR twice", "build jars/app.jar --embed jars/lib.jar --embed ./jars/lib.jar", "",
       "command line: --embed: DIR/jars/lib.jar: is named twice"},
      {"names differing in case", "build jars/app.jar --embed jars/lib.jar --embed other/LIB.jar",
       "", "command line: --embed: DIR/other/LIB.jar: has the same name as DIR/jars/lib.jar"},
      {"same JAR twice in a project file", "build app.ostrel.toml",
       "[app]\njar = \"jars/app.jar\"\n[embed]\njars = [\"jars/lib.jar\", "
       "\"jars/../jars/lib.jar\"]\n",
       "app.ostrel.toml:4: embed.jars: DIR/jars/lib.jar: is named twice"},
      // A folder's files are found only when the archive is packed.
      {"device name in a folder", "build jars/app.jar --embed dev", "",
       "embed.jars: DIR/dev/NUL.jar: the launcher cannot extract a file named \"NUL.jar\""},
      {"folder and file of one name", "build jars/app.jar --embed jars/lib.jar --embed case", "",
       "embed.jars: DIR/case/Lib.jar: has the same name as DIR/jars/lib.jar (letter case aside)"},
      {"class-path item holding the separator", "build app.ostrel.toml",
       "[app]\njar = \"jars/app.jar\"\nadd_class_path = [\"lib/a;b.jar\"]\n",
       "app.ostrel.toml:3: app.add_class_path: an item must not hold \";\""},
      {"Latin-1 class path", "build jars/latin1.jar", "",
       "The Class-Path value in the manifest of DIR/jars/latin1.jar is not UTF-8 text, as a "
       "manifest must be (byte 0xFC at offset 5 of the value)."},
      {"Latin-1 class path printed", "build jars/latin1.jar --print-config", "",
       "The Class-Path value in the manifest of DIR/jars/latin1.jar is not UTF-8 text"},
      {"Latin-1 class path inspected", "inspect jars/latin1.jar", "",
       "The Class-Path value in the manifest of DIR/jars/latin1.jar is not UTF-8 text"},
      {"Latin-1 class path for init", "init jars/latin1.jar", "",
       "The Class-Path value in the manifest of DIR/jars/latin1.jar is not UTF-8 text"},
      {"manifest item holding the separator", "build jars/semicolon.jar", "",
       "The Class-Path value in the manifest of DIR/jars/semicolon.jar holds the item "
       "\"lib/a;b.jar\", but \";\" separates the launcher's class-path items."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.project.empty()) scratch_.Write("app.ostrel.toml", c.project);
    CommandResult r = Ostrelc(c.arguments);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    std::string error = c.error;
    for (size_t at; (at = error.find("DIR")) != std::string::npos;) {
      error.replace(at, 3, scratch_.path());
    }
    EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    for (const char* output : {"jars/app.exe", "jars/latin1.exe", "jars/semicolon.exe",
                               "jars/latin1.ostrel.toml", "app.exe"}) {
      EXPECT_FALSE(fs::exists(scratch_.Path(output))) << output;
    }
    fs::remove(scratch_.Path("app.ostrel.toml"));
  }
}

// The same JAR builds once the values are ones a launcher takes: "|" and blanks inside options
// and class-path items are no reason to refuse.
TEST_F(LauncherAgreement, OptionsAndItemsHoldingBarsAndBlanksBuild) {
  scratch_.Write(
      "app.ostrel.toml",
      "[app]\njar = \"jars/app.jar\"\nadd_class_path = [\"lib/a|b.jar\", \"my lib.jar\"]\n"
      "[jvm]\nmin_version = \"1.8.0_291\"\noptions = "
      "[\"-Dhttp.nonProxyHosts=localhost|127.0.0.1\", \"-Dtitle=My App\"]\n"
      "[embed]\njars = [\"jars/lib.jar\", \"dev/ok.jar\"]\n");
  CommandResult r = Ostrelc("build app.ostrel.toml --print-config");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("1003 \"-Dhttp.nonProxyHosts=localhost|127.0.0.1 \"\"-Dtitle=My App\"\"\""),
            std::string::npos)
      << r.out;
  // The JAR lies in jars/ below the launcher's folder, and the class path reaches it there.
  EXPECT_NE(r.out.find("1004 \"jars/app.jar;lib/a|b.jar;my lib.jar\""), std::string::npos) << r.out;
  r = Ostrelc("build app.ostrel.toml");
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(scratch_.Path("app.exe")));
}

}  // namespace
