// The launcher's start sequence against the host's real virtual machine (the JDK's libjvm.so,
// which has the same invocation interface as a Windows jvm.dll): classes compiled here by
// javac, each case started by probe_host in a child process of its own, since a process can
// create only one virtual machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/shell.h"

namespace {

using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;
using testing_support::Shell;
using testing_support::ShellQuote;

const char kProbe[] = R"(package demo;

public class Probe {
  static int depth;

  static void down() {
    ++depth;
    down();
  }

  public static void main(String[] args) throws Exception {
    switch (args[0]) {
      case "args": {
        StringBuilder text = new StringBuilder("args");
        for (int i = 1; i < args.length; ++i) {
          text.append(" [");
          args[i].codePoints().forEach(c -> text.append(' ').append(Integer.toHexString(c)));
          text.append(" ]");
        }
        System.out.println(text + " on " + Thread.currentThread().getName());
        break;
      }
      case "exit":
        System.exit(Integer.parseInt(args[1]));
        break;
      case "handler":
        Thread.setDefaultUncaughtExceptionHandler(
            (thread, thrown) ->
                System.out.println("handler " + thread.getName() + " " + thrown.getMessage()));
        throw new IllegalStateException("boom");
      case "throw":
        throw new IllegalStateException("boom");
      case "depth":
        try {
          down();
        } catch (StackOverflowError e) {
          System.out.println("depth " + depth);
        }
        break;
      case "props":
        for (int i = 1; i < args.length; ++i)
          System.out.println(args[i] + "=" + System.getProperty(args[i]));
        System.out.println("helper " + Helper.text());
        break;
      case "opens":
        String.class.getDeclaredField("value").setAccessible(true);
        java.util.ArrayList.class.getDeclaredField("elementData").setAccessible(true);
        System.out.println("opened");
        break;
      case "late":
        Thread late = new Thread(() -> {
          try {
            Thread.sleep(300);
          } catch (InterruptedException e) {
          }
          System.out.println("late thread done");
        });
        late.start();
        System.out.println("main done");
        break;
    }
  }
}
)";

const char kHelper[] = R"(package demo;

public class Helper {
  public static String text() {
    return "from the jar";
  }
}
)";

const char kNoMain[] = "package demo;\npublic class NoMain {}\n";

// Started before main when the JAR's manifest names it as Launcher-Agent-Class.
const char kAgent[] = R"(package demo;
public class Agent {
  public static void agentmain(String options, java.lang.instrument.Instrumentation inst) {
    System.setProperty("agent.ran", "yes, instrumentation " + (inst != null));
  }
}
)";

// A package path of over 500 bytes: no single folder name passes 255 bytes.
std::string LongPackage() {
  std::string name;
  for (char letter : std::string("abcde")) name += std::string(110, letter) + ".";
  return name;
}

struct Started {
  int code = -1;
  std::string out, err;
};

class RealJvm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new ScratchFolder();
    const ScratchFolder& s = *scratch_;
    std::string package = LongPackage();
    std::string long_folder = package;
    for (char& c : long_folder) c = c == '.' ? '/' : c;
    s.Write("src/demo/Probe.java", kProbe);
    s.Write("src/demo/Helper.java", kHelper);
    s.Write("src/demo/NoMain.java", kNoMain);
    s.Write("src/demo/Agent.java", kAgent);
    s.Write("src/" + long_folder + "Main.java",
            "package " + package.substr(0, package.size() - 1) +
                ";\npublic class Main {\n  public static void main(String[] a) {\n"
                "    System.out.println(\"long name runs\");\n  }\n}\n");
    std::string sources;
    for (const char* name :
         {"demo/Probe.java", "demo/Helper.java", "demo/NoMain.java", "demo/Agent.java"})
      sources += " " + ShellQuote(s.Path("src/") + name);
    sources += " " + ShellQuote(s.Path("src/" + long_folder + "Main.java"));
    ASSERT_EQ(Shell(OSTREL_JAVAC " -d " + ShellQuote(s.Path("classes")) + sources), 0);
    // Helper lives in a JAR of its own: the class path has two items.
    ASSERT_EQ(Shell(OSTREL_JAR " cf " + ShellQuote(s.Path("lib.jar")) + " -C " +
                    ShellQuote(s.Path("classes")) + " demo/Helper.class && rm " +
                    ShellQuote(s.Path("classes/demo/Helper.class"))),
              0);
    // The application JAR of an agent: its manifest names the agent, as a build tool writes it.
    s.Write("agent.mf", "Main-Class: demo.Probe\nLauncher-Agent-Class: demo.Agent\n");
    ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote(s.Path("agent.jar")) + " " +
                    ShellQuote(s.Path("agent.mf")) + " -C " + ShellQuote(s.Path("classes")) +
                    " demo/Agent.class"),
              0);
    s.MakeFolder("app folder");
  }

  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  // Starts `main_class` with the class path and option texts of a launcher's configuration.
  static Started Start(const std::string& options, const std::vector<std::string>& arguments,
                       const std::string& main_class = "demo.Probe",
                       const std::string& environment = "", const std::string& class_path = "") {
    const ScratchFolder& s = *scratch_;
    std::string command =
        "PROBE_CLASSES=" + ShellQuote(s.Path("classes")) + " " + environment +
        " " OSTREL_PROBE_HOST " " OSTREL_LIBJVM " " + ShellQuote(s.Path("app folder")) + " " +
        ShellQuote(class_path.empty() ? "%PROBE_CLASSES%;" + s.Path("lib.jar") : class_path) + " " +
        ShellQuote(options) + " " + ShellQuote(main_class);
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    Started run;
    run.code =
        Shell(command + " >" + ShellQuote(s.Path("out")) + " 2>" + ShellQuote(s.Path("err")));
    run.out = ReadWholeFile(s.Path("out"));
    run.err = ReadWholeFile(s.Path("err"));
    return run;
  }

  static ScratchFolder* scratch_;
};

ScratchFolder* RealJvm::scratch_ = nullptr;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(RealJvm, UnicodeArgumentsArriveOnTheMainThread) {
  Started run = Start("", {"args",
                           "\xc3\xbcn\xc3\xaf c\xc3\xb6"
                           "d\xc3\xa9",
                           "", "\xce\xa9", "\xf0\x9d\x84\x9e", "a \"b\""});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "args [ fc 6e ef 20 63 f6 64 e9 ] [ ] [ 3a9 ] [ 1d11e ] [ 61 20 22 62 22 ] "
            "on main\n");
}

TEST_F(RealJvm, ExitCodes) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> out, err;
  };
  for (const Case& c : std::vector<Case>{
           {{"exit", "7"}, 7, {}, {"exit hook 7"}},
           {{"exit", "0"}, 0, {}, {"exit hook 0"}},
           // The default handler takes the exception, and the code is still 1.
           {{"handler"}, 1, {"handler main boom"}, {}},
           {{"throw"},
            1,
            {},
            {"Exception in thread \"main\" java.lang.IllegalStateException: boom"}},
           // DestroyJavaVM waits for the application's other threads.
           {{"late"}, 0, {"main done\nlate thread done\n"}, {}},
       }) {
    Started run = Start("", c.arguments);
    EXPECT_EQ(run.code, c.code) << c.arguments[0] << run.err;
    for (const std::string& part : c.out) EXPECT_TRUE(Has(run.out, part)) << run.out;
    for (const std::string& part : c.err) EXPECT_TRUE(Has(run.err, part)) << run.err;
    EXPECT_FALSE(Has(run.out, "handler") && c.arguments[0] == "throw");
  }
}

TEST_F(RealJvm, XssSetsTheMainThreadsStack) {
  Started standard = Start("", {"depth"});
  EXPECT_TRUE(Has(standard.err, "thread stack 1048576\n")) << standard.err;
  Started small = Start("-Xss512k", {"depth"});
  Started large = Start("-Xss16m -Xmx64m", {"depth"});
  ASSERT_EQ(small.code, 0) << small.err;
  ASSERT_EQ(large.code, 0) << large.err;
  EXPECT_TRUE(Has(small.err, "thread stack 524288\n")) << small.err;
  EXPECT_TRUE(Has(large.err, "thread stack 16777216\n")) << large.err;
  long small_depth = std::stol(small.out.substr(small.out.find(' ') + 1));
  long large_depth = std::stol(large.out.substr(large.out.find(' ') + 1));
  // Thirty-two times the stack: far more than eight times the calls, whatever each frame costs.
  EXPECT_GT(large_depth, 8 * small_depth) << small_depth << " " << large_depth;
}

TEST_F(RealJvm, EveryOptionFormTheLauncherBuildsIsAccepted) {
  Started props = Start("-Dvalue=%PROBE_VALUE% %PROBE_EMPTY% -Dplain=x -Xmx64m",
                        {"props", "ostrel.launcher.dir", "java.class.path", "value", "plain"},
                        "demo.Probe", "PROBE_VALUE='forty two' PROBE_EMPTY=");
  ASSERT_EQ(props.code, 0) << props.err;
  const ScratchFolder& s = *scratch_;
  EXPECT_EQ(props.out, "ostrel.launcher.dir=" + s.Path("app folder") +
                           "\njava.class.path=" + s.Path("classes") + ":" + s.Path("lib.jar") +
                           "\nvalue=forty two\nplain=x\nhelper from the jar\n");

  // Both ways of writing --add-opens open the package.
  Started opens = Start(
      "--add-opens java.base/java.lang=ALL-UNNAMED "
      "--add-opens=java.base/java.util=ALL-UNNAMED",
      {"opens"});
  EXPECT_EQ(opens.code, 0) << opens.err;
  EXPECT_EQ(opens.out, "opened\n");
  Started closed = Start("", {"opens"});
  EXPECT_EQ(closed.code, 1);
  EXPECT_TRUE(Has(closed.err, "InaccessibleObjectException")) << closed.err;
}

TEST_F(RealJvm, RefusedOptionsAreNamed) {
  Started run = Start("-Xmx64m -Xnonsense", {"args"});
  EXPECT_EQ(run.code, 207);
  EXPECT_TRUE(Has(run.err, "failure 7 " OSTREL_LIBJVM)) << run.err;
  EXPECT_TRUE(Has(run.err, "Options given:\r\n-Djava.class.path=")) << run.err;
  EXPECT_TRUE(Has(run.err, "\r\n-Xmx64m\r\n-Xnonsense\n")) << run.err;
}

TEST_F(RealJvm, MainClassLookup) {
  struct Case {
    std::string main_class;
    int code;
    std::string out, err;
  };
  std::string long_name = LongPackage() + "Main";
  ASSERT_GT(long_name.size(), 511u);
  for (const Case& c : std::vector<Case>{
           {" \tdemo.Probe  ", 0, "args on main\n", ""},
           {long_name, 0, "long name runs\n", ""},
           {"demo.Missing", 209, "",
            "failure 9 demo.Missing\ndetails java.lang.NoClassDefFoundError"},
           {"demo.NoMain", 210, "", "failure 10 main\ndetails demo.NoMain"},
       }) {
    Started run = Start("", {"args"}, c.main_class);
    EXPECT_EQ(run.code, c.code) << c.main_class << run.err;
    EXPECT_EQ(run.out, c.out) << c.main_class;
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
  }
}

// When the main class is not found, a first class-path item that should be the application JAR
// but cannot be opened is named in java -jar's words; a folder, or a JAR that opens, is not.
TEST_F(RealJvm, AnApplicationJarThatCannotBeOpenedIsNamed) {
  const ScratchFolder& s = *scratch_;
  s.Write("text.JAR", "Main-Class: demo.Probe\n");
  struct Case {
    std::string first_item;
    std::string details;
  };
  for (const Case& c : std::vector<Case>{
           {s.Path("gone.jar"), "details Unable to access jarfile " + s.Path("gone.jar") + "\n"},
           {s.Path("text.JAR"), "details Invalid or corrupt jarfile " + s.Path("text.JAR") + "\n"},
           {s.Path("lib.jar"), "details java.lang.NoClassDefFoundError"},
           {s.Path("classes"), "details java.lang.NoClassDefFoundError"},
       }) {
    Started run = Start("", {"args"}, "demo.Missing", "", c.first_item + ";%PROBE_CLASSES%");
    EXPECT_EQ(run.code, 209) << c.first_item << run.err;
    EXPECT_TRUE(Has(run.err, "failure 9 demo.Missing\n" + c.details)) << run.err;
  }
  // With its main class found, a broken first item is no matter.
  EXPECT_EQ(Start("", {"args"}, "demo.Probe", "", s.Path("gone.jar") + ";%PROBE_CLASSES%").code, 0);
}

TEST_F(RealJvm, LauncherAgentClassRunsBeforeMain) {
  const ScratchFolder& s = *scratch_;
  const std::string asked = "--add-modules=java.instrument -Dostrel.launcher.agent=demo.Agent";
  Started run = Start(asked, {"props", "agent.ran"}, "demo.Probe", "",
                      s.Path("agent.jar") + ";%PROBE_CLASSES%;" + s.Path("lib.jar"));
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "agent.ran=yes, instrumentation true")) << run.out << run.err;

  // Without the property the agent stays unused, as for a JAR started with -cp.
  Started plain = Start("", {"props", "agent.ran"}, "demo.Probe", "",
                        s.Path("agent.jar") + ";%PROBE_CLASSES%;" + s.Path("lib.jar"));
  EXPECT_TRUE(Has(plain.out, "agent.ran=null")) << plain.out << plain.err;

  // A first class-path item that is no agent's JAR fails before main, naming the reason.
  Started wrong = Start(asked, {"props", "agent.ran"});
  EXPECT_EQ(wrong.code, 213) << wrong.out << wrong.err;
  EXPECT_FALSE(Has(wrong.out, "agent.ran")) << wrong.out;
  EXPECT_TRUE(Has(wrong.err, "Launcher-Agent-Class")) << wrong.err;
}

// The dynamic archive of a runtime of 13 to 18, with the options the launcher gives, on the host's
// runtime: the start that records writes it at its end, System.exit too; the next start maps
// it; a damaged one is rejected without a word, and java.vm.info no longer says "sharing". Each
// start prints what the first did.
TEST_F(RealJvm, DynamicClassArchiveIsWrittenAtTheEndAndMappedLater) {
  const ScratchFolder& s = *scratch_;
  // Classes from a folder are never archived: the application comes as a JAR.
  ASSERT_EQ(Shell(OSTREL_JAR " cf " + ShellQuote(s.Path("cds.jar")) + " -C " +
                  ShellQuote(s.Path("classes")) + " demo"),
            0);
  const std::string class_path = s.Path("cds.jar") + ";" + s.Path("lib.jar");
  const std::string archive = s.Path("app.jsa"), work = s.Path("app.00000001.part");
  auto cds = [&](const std::string& step) {
    return "PROBE_CDS_VERSION=17.0.15 PROBE_CDS_STEP=" + step +
           " PROBE_CDS_ARCHIVE=" + ShellQuote(archive) + " PROBE_CDS_WORK=" + ShellQuote(work);
  };
  auto magic = [](const std::string& path) {
    std::string bytes = ReadWholeFile(path).substr(0, 4);
    return bytes == std::string("\xa8\xab\x0b\xf0", 4);
  };
  const std::vector<std::string> props = {"props", "java.class.path"};
  // What the launcher reads to know whether the archive was mapped.
  const std::vector<std::string> info = {"props", "java.vm.info"};
  Started plain = Start("", props, "demo.Probe", "", class_path);
  ASSERT_EQ(plain.code, 0) << plain.err;

  Started recorded = Start("", props, "demo.Probe", cds("record"), class_path);
  EXPECT_EQ(recorded.code, 0) << recorded.err;
  EXPECT_EQ(recorded.out, plain.out);
  EXPECT_EQ(recorded.err, plain.err);
  ASSERT_TRUE(magic(work)) << "no complete archive at " << work;
  ASSERT_EQ(std::rename(work.c_str(), archive.c_str()), 0);

  Started mapped = Start("", props, "demo.Probe", cds("use"), class_path);
  EXPECT_EQ(mapped.code, 0) << mapped.err;
  EXPECT_EQ(mapped.out, plain.out);
  EXPECT_EQ(mapped.err, plain.err);
  EXPECT_TRUE(Has(Start("", info, "demo.Probe", cds("use"), class_path).out, ", sharing\n"));
  Started shown = Start("-verbose:class", props, "demo.Probe", cds("use"), class_path);
  EXPECT_TRUE(Has(shown.out, "demo.Probe source: shared objects file (top)")) << shown.out;
  EXPECT_TRUE(Has(shown.out, "demo.Helper source: shared objects file (top)")) << shown.out;

  // System.exit ends the process through the virtual machine: the archive is written all the
  // same.
  Started exited = Start("", {"exit", "3"}, "demo.Probe", cds("record"), class_path);
  EXPECT_EQ(exited.code, 3) << exited.err;
  EXPECT_EQ(exited.out, "");
  EXPECT_TRUE(magic(work)) << "no archive after System.exit";

  // Damaged behind its magic number: rejected in silence, the same output.
  std::string bytes = ReadWholeFile(archive);
  ASSERT_GT(bytes.size(), 4096u);
  std::fill(bytes.begin() + 4, bytes.begin() + 4096, '\0');
  s.Write("app.jsa", bytes);
  Started damaged = Start("", props, "demo.Probe", cds("use"), class_path);
  EXPECT_EQ(damaged.code, 0) << damaged.err;
  EXPECT_EQ(damaged.out, plain.out);
  EXPECT_EQ(damaged.err, plain.err);
  EXPECT_TRUE(
      Has(Start("", info, "demo.Probe", cds("use"), class_path).out, "java.vm.info=mixed mode\n"))
      << "a rejected archive leaves no sharing at all";
  Started loaded = Start("-verbose:class", props, "demo.Probe", cds("use"), class_path);
  EXPECT_TRUE(Has(loaded.out, "demo.Probe source: file:")) << loaded.out;
}

}  // namespace
