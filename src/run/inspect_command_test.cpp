// ostrelc inspect as a user runs it: the staged program in a child process, real JARs and the
// staged extractor.
#include <gtest/gtest.h>

#include "testing/scratch_folder.h"
#include "testing/test_jars.h"

namespace {

using testing_support::MakeJdkJar;
using testing_support::MakeZipJar;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class InspectCommand : public ::testing::Test {
 protected:
  // Runs ostrelc in the given folder with one argument per element, the settings private.
  Outcome Ostrelc(const std::string& folder, const std::vector<std::string>& arguments) {
    std::string command = "cd " + ShellQuote(folder) +
                          " && XDG_CONFIG_HOME=" + ShellQuote(config_.path()) + " " +
                          ShellQuote(std::string(OSTREL_STAGE_DIR) + "ostrelc");
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    command +=
        " >" + ShellQuote(output_.Path("out.txt")) + " 2>" + ShellQuote(output_.Path("err.txt"));
    Outcome outcome;
    outcome.exitCode = Shell(command);
    outcome.out = ReadWholeFile(output_.Path("out.txt"));
    outcome.err = ReadWholeFile(output_.Path("err.txt"));
    return outcome;
  }

  ScratchFolder config_;
  ScratchFolder output_;
  ScratchFolder jars_;
};

TEST_F(InspectCommand, PrintsWhatTheLauncherWouldGet) {
  std::string jar = MakeJdkJar(jars_, "apps/my app 100%s.jar",
                               "Main-Class: org.example.Main\nClass-Path: lib/a.jar lib/b.jar\n");
  // Given relative to the folder the command starts in.
  Outcome outcome = Ostrelc(jars_.path(), {"inspect", "apps/my app 100%s.jar"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "JAR: " + jar +
                             "\nMain class: org.example.Main\n"
                             "Class path: my app 100%s.jar;lib/a.jar;lib/b.jar\n"
                             "Executable JAR: yes\n");
  EXPECT_EQ(outcome.err, "");
}

// Control characters from a manifest (and a JAR name) reach the terminal escaped: an escape
// sequence in the main class could otherwise retitle the terminal or hide the output.
TEST_F(InspectCommand, EscapesControlCharacters) {
  std::string manifest =
      "Manifest-Version: 1.0\nMain-Class: a.\x1b]0;owned\x07Main\x7f\xc2\x9b"
      "2J\t\xc3\xa9\nClass-Path: lib/\x1b[2J\x7f.jar\n";
  std::string jar = MakeZipJar(jars_, "ctl/app\x1b[1m.jar", &manifest);
  Outcome outcome = Ostrelc(jars_.path(), {"inspect", jar});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "JAR: " + jars_.Path("ctl/app\\x1B[1m.jar") +
                             "\nMain class: a.\\x1B]0;owned\\x07Main\\x7F\\u009B2J\\x09\xc3\xa9\n"
                             // The list rules have dropped the C0 controls already.
                             "Class path: app[1m.jar;lib/[2J\\x7F.jar\n"
                             "Executable JAR: yes\n");
}

TEST_F(InspectCommand, ReadsTheJarWithItsFolderAsTheCurrentFolder) {
  // A trace file named without a folder lands in the folder that is current while the
  // manifest is read: the JAR's, not the one the command started in.
  std::string jar = MakeJdkJar(jars_, "deep/app.jar", "Main-Class: a.Main\n");
  config_.Write("Tarnwick/Korvane.conf", "[General]\nTraceFile=trace.txt\n");
  Outcome outcome = Ostrelc(output_.path(), {"inspect", jar});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("\nClass path: app.jar;\n"), std::string::npos) << outcome.out;
  EXPECT_EQ(ReadWholeFile(jars_.Path("deep/trace.txt")).rfind("cmd: [", 0), 0u);
}

TEST_F(InspectCommand, ReportsAJarThatIsNotExecutable) {
  std::string manifest = "Manifest-Version: 1.0\nClass-Path: x.jar\n";
  std::string jar = MakeZipJar(jars_, "library.jar", &manifest);
  Outcome outcome = Ostrelc(jars_.path(), {"inspect", jar});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, "JAR: " + jar +
                             "\nMain class: \nClass path: library.jar;x.jar\n"
                             "Executable JAR: no\n");
  EXPECT_EQ(outcome.err, "Unable to parse executable JAR file.\n");
}

TEST_F(InspectCommand, ReportsAJarThatCannotBeRead) {
  const std::string advice =
      "Please check that the path is correct, and the file is not locked or corrupted.\n";
  const std::string paths[] = {
      jars_.Write("not a jar %d.jar", "plain text\n"),
      jars_.Path("m\xC3\xA4ssing.jar"),
      jars_.Write("quote\".jar", "plain text\n"),
  };
  for (const std::string& path : paths) {
    Outcome outcome = Ostrelc(jars_.path(), {"inspect", path});
    // As build and init end for a JAR that cannot be read.
    EXPECT_EQ(outcome.exitCode, 1) << path;
    EXPECT_EQ(outcome.out, "") << path;
    EXPECT_EQ(outcome.err, "Unable to read from file: " + path + "\n" + advice) << path;
  }
}

TEST_F(InspectCommand, ExplainsItselfAndRefusesMissingArguments) {
  Outcome help = Ostrelc(jars_.path(), {"inspect", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("main class"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("jar"), std::string::npos) << help.out;

  Outcome missing = Ostrelc(jars_.path(), {"inspect"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err, "");
}

}  // namespace
