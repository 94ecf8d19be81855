// A console launcher and `java -jar` on the same real runtime and the same JAR: arguments, exit
// codes, standard streams, shutdown hooks and threads that outlive main must look the same to a
// user, but where the launcher differs on purpose, which each row names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "windows_java.h"

namespace windows_java {
namespace {

// Runs one small Java program twice for each table row, once through java and once through a
// generated 64-bit console executable, and compares the two results. The first argument picks what
// the program does: echo its arguments as hex code points, exit, throw, register a hook, outlive
// main, read input or report a console. The fixture builds the JAR and then the executable before
// each test, so rows share no files they write. The test checks both runs against the row's fixed
// exit code, then checks the streams against each other.
const char kComparisonProbe[] = R"(package demo;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;

public class Probe {
  public static void main(String[] args) throws Exception {
    switch (args.length == 0 ? "" : args[0]) {
      case "args": {
        StringBuilder text = new StringBuilder("args " + (args.length - 1));
        for (int i = 1; i < args.length; ++i) {
          text.append(" [");
          args[i].codePoints().forEach(c -> text.append(' ').append(Integer.toHexString(c)));
          text.append(" ]");
        }
        System.out.println(text);
        break;
      }
      case "exit":
        System.out.println("leaving with " + args[1]);
        System.exit(Integer.parseInt(args[1]));
        break;
      case "throw":
        throw new IllegalStateException("boom " + args.length);
      case "hook":
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("hook ran")));
        System.out.println("main done");
        if (args.length > 1) System.exit(3);
        break;
      case "late": {
        Thread late = new Thread(() -> {
          try {
            Thread.sleep(500);
          } catch (InterruptedException e) {
            throw new RuntimeException(e);
          }
          System.out.println("late thread done");
          System.exit(4);
        });
        late.start();
        System.out.println("main done");
        break;
      }
      case "stdin": {
        BufferedReader in =
            new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        int lines = 0;
        for (String line; (line = in.readLine()) != null; ++lines) {
          System.out.println("read " + line.length() + " " + line);
        }
        System.out.println("lines " + lines);
        break;
      }
      case "console":
        System.out.println("console " + (System.console() == null ? "none" : "present"));
        break;
      case "stderr":
        System.err.println("to stderr");
        System.out.println("to stdout");
        System.exit(7);
        break;
      default:
        System.out.println("no mode");
    }
  }
}
)";

// How a row's launcher run should relate to java's.
enum class Expect {
  kSame,             // exit code, standard output and standard error all equal
  kLauncherKeepsUtf  // java's argument decoding loses letters its code page lacks (to '?'); the
                     // launcher passes the UTF-16 command line on whole
};

struct Row {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  // A negative status is written as its low eight bits: System.exit(-2) is expected as -2 & 0xff,
  // which is 254.
  int code;            // the exit code both must end with
  // Searched for only in the launcher's output, at any position; for kSame rows the equality check
  // then extends it to java's. Line ends inside it must be \r\n.
  const char* output;  // text standard output must hold
  Expect expect = Expect::kSame;
  // Comes last, so a row that sets it must also spell out its Expect value.
  bool terminal = false;  // run under a terminal, which gives each a console
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

class Comparison : public RealJava, public ::testing::WithParamInterface<Row> {
 protected:
  void SetUp() override {
    RealJava::SetUp();
    // A fatal assertion inside MakeJar returns only from MakeJar; the wrapper makes SetUp return
    // too, so Generate never runs without its JAR.
    ASSERT_NO_FATAL_FAILURE(MakeJar(app_ / "app.jar", "Main-Class: demo.Probe\n",
                                    {{"demo/Probe.java", kComparisonProbe}}));
    Generate(
        "[app]\njar = \"app.jar\"\n[output]\nconsole = true\nx86 = false\nx64 = true\n"
        "exe64 = \"app.exe\"\n");
  }
};

TEST_P(Comparison, LauncherAndJavaJarAgree) {
  const Row& row = GetParam();
  // Must be set before both runs, so that java and the launcher get the same kind of console.
  terminal_ = row.terminal;
  // The row's arguments go after the JAR path, where java hands them to the program untouched;
  // placed earlier, "-x" and "@file" would be read as java's own options.
  std::vector<std::string> java_args = {"-jar", WinPath(app_ / "app.jar")};
  java_args.insert(java_args.end(), row.args.begin(), row.args.end());
  Result java = Java(java_args, {}, row.input);
  Result launcher = Start(app_ / "app.exe", row.args, {JavaHomeEnv()}, row.input);

  // Each code is compared with the row's, not with the other run's, so two runs that fail alike do
  // not pass.
  EXPECT_EQ(java.code, row.code) << Describe(java);
  EXPECT_EQ(launcher.code, row.code) << Describe(launcher);
  EXPECT_NE(launcher.out.find(row.output), std::string::npos) << Describe(launcher);
  EXPECT_EQ(launcher.err, java.err) << Describe(launcher);
  if (row.expect == Expect::kSame) {
    EXPECT_EQ(launcher.out, java.out);
  } else {
    EXPECT_NE(java.out, launcher.out) << "java keeps every letter now; the row is no difference";
    // 3f is the hex code of '?', which the probe prints after a blank for each letter java lost.
    EXPECT_NE(java.out.find(" 3f"), std::string::npos) << java.out;
  }
}

// The count after "args" leaves out the mode word, so {"args", "", "b"} prints "args 2 [ ] [ 62
// ]". Letters are given as UTF-8 bytes and come back as code points: c3 a9 gives e9, and f0 9f 98
// 80 gives the single 1f600. In ThreadOutlivesMain the 4 comes from a thread that sleeps 500 ms
// after main returns, so a launcher that ended with main would miss it.
const Row kRows[] = {
    {"PlainArguments", {"args", "one", "two words", "-x", "@file"}, "", 0, "args 4 [ 6f 6e 65 ]"},
    {"EmptyArgument", {"args", "", "b"}, "", 0, "args 2 [ ] [ 62 ]"},
    {"Quotes", {"args", "say \"hi\"", "\"", "a\"b"}, "", 0, "args 3 [ 73 61 79 20 22"},
    {"Backslashes",
     {"args", "C:\\dir\\", "\\\\server\\share", "a\\\"b", "end\\\\"},
     "",
     0,
     "args 4 [ 43 3a 5c 64 69 72 5c ]"},
    {"LatinLetters", {"args", "caf\xc3\xa9"}, "", 0, "args 1 [ 63 61 66 e9 ]"},
    {"LettersBeyondTheCodePage",
     {"args", "\xce\xa9\xe2\x82\xac\xe4\xb8\xad", "\xf0\x9f\x98\x80"},
     "",
     0,
     "args 2 [ 3a9 20ac 4e2d ] [ 1f600 ]",
     Expect::kLauncherKeepsUtf},
    {"SystemExit", {"exit", "42"}, "", 42, "leaving with 42"},
    {"SystemExitNegative", {"exit", "-2"}, "", -2 & 0xff, "leaving with -2"},
    {"UncaughtException", {"throw"}, "", 1, ""},
    {"StandardError", {"stderr"}, "", 7, "to stdout"},
    {"ShutdownHookAfterMain", {"hook"}, "", 0, "main done\r\nhook ran\r\n"},
    {"ShutdownHookOnExit", {"hook", "exit"}, "", 3, "main done\r\nhook ran\r\n"},
    {"ThreadOutlivesMain", {"late"}, "", 4, "main done\r\nlate thread done\r\n"},
    {"StandardInput", {"stdin"}, "first\nsecond line\n", 0, "read 5 first\r\nread 11 second line"},
    {"NoConsoleWhenRedirected", {"console"}, "", 0, "console none"},
    {"ConsoleInATerminal", {"console"}, "", 0, "console present", Expect::kSame, true},
};

// The row's name becomes the end of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Comparison, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace windows_java
