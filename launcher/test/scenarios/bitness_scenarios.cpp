// Runtimes of the other bitness, and the image each bitness of launcher is linked into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

// A runtime of the other bitness is never loaded: one whose bin folder holds no java.exe to
// start is skipped, and one that has it yields to any runtime of the launcher's own bitness,
// even one found later.
TEST_F(LauncherScenario, RuntimeOfTheOtherBitnessIsSkippedNotLoaded) {
  Home(app_ / "jre", "17", /*other_bitness=*/true);
  fs::path runtime = Home(app_ / "runtime", "17", /*other_bitness=*/true);
  fs::copy_file(kFake / OtherJavaExe(), runtime / "bin/java.exe");
  fs::path home = Home(dir_ / "home", "17");
  config_[CFG_JVM_SEARCH_ORDER] = "01";
  Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(home)));
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("skipped not a " + std::to_string(Launcher().bits) +
                         "-bit library, and no java.exe beside it to start it with"))
      << run.log;
  EXPECT_TRUE(run.Logged("other bitness " + WinPath(runtime / "bin/java.exe"))) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + JvmOf(home))) << run.log;
  EXPECT_TRUE(run.Recorded("main")) << run.record;
  EXPECT_EQ(run.log.find("child"), std::string::npos) << run.log;
}

// When only a runtime of the other bitness passes, its java.exe (javaw.exe for a windowed
// launcher) runs the application as a child with what the virtual machine would have been given
// but the launcher's internal exit hook. The test java.exe records the arguments as the C
// run-time reads its command line back, and writes through the standard handles it inherited.
struct OtherBitnessCase {
  const char* name;
  bool console;
  bool agent;  // the JAR's Launcher-Agent-Class: java.exe starts it only for -jar
};

void PrintTo(const OtherBitnessCase& c, std::ostream* out) {
  *out << c.name;
}

class OtherBitness : public LauncherScenario,
                     public ::testing::WithParamInterface<OtherBitnessCase> {};

TEST_P(OtherBitness, RunsTheApplicationThroughTheRuntimesJavaExe) {
  const OtherBitnessCase& c = GetParam();
  fs::path home = Home(app_ / "jre", "17", /*other_bitness=*/true);
  fs::path program = home / "bin" / (c.console ? "java.exe" : "javaw.exe");
  fs::copy_file(kFake / OtherJavaExe(), program);
  config_[CFG_CLASSPATH] = "app.jar;lib\\x y.jar";
  const std::string agent = " --add-modules=java.instrument -Dostrel.launcher.agent=demo.Agent";
  config_[CFG_JVM_OPTIONS] = "\"-Dtitle=a \"\"b\"\" c\\\" -Xss2m" + (c.agent ? agent : "");
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  Outcome run = Run(Build(c.console),
                    "'a b' '' 'q\"x' 'tr\\' 'end\\\\\"' '\\\\server\\' \u00fcn\u00ef \U0001F600",
                    "OSTREL_FAKE_JVM_EXIT=7");
  EXPECT_EQ(run.code, 7) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + WinPath(program))) << run.log;
  // The scenario's folder holds a blank: the program's path is quoted.
  EXPECT_NE(run.log.find("\nchild \"" + WinPath(program) + "\" "), std::string::npos) << run.log;
  EXPECT_TRUE(run.Logged("child exit code 7")) << run.log;
  EXPECT_TRUE(run.Logged("exit code 7")) << run.log;
  std::vector<std::string> words;
  if (!c.agent) {
    words.push_back("-Djava.class.path=" + WinPath(app_ / "app.jar") + ";" +
                    WinPath(app_ / "lib/x y.jar"));
  }
  words.push_back("-Dostrel.launcher.dir=" + WinPath(app_));
  words.push_back("-Dtitle=a \"b\" c\\");
  words.push_back("-Xss2m");
  if (c.agent) {
    words.insert(words.end(),
                 {"--add-modules=java.instrument", "-Dostrel.launcher.agent=demo.Agent", "-jar",
                  WinPath(app_ / "app.jar")});
  } else {
    words.push_back("demo.Main");
  }
  words.insert(words.end(), {"a b", "", "q\"x", "tr\\", "end\\\\\"", "\\\\server\\",
                             "\u00fcn\u00ef", "\U0001F600"});
  std::string expected;
  for (const std::string& word : words) expected += "child argument " + word + "\n";
  EXPECT_EQ(run.record, expected);
  EXPECT_NE(run.out.find("child standard output\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("child standard error\n"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Bitness, OtherBitness,
                         ::testing::Values(OtherBitnessCase{"Console", true, false},
                                           OtherBitnessCase{"Windowed", false, false},
                                           OtherBitnessCase{"LauncherAgentClass", true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The libraries the image at exe imports, in upper case and sorted, as objdump lists them.
std::vector<std::string> ImportedLibraries(const fs::path& exe, const std::string& objdump,
                                           std::string* text) {
  fs::path dump = exe.parent_path() / "dump.txt";
  EXPECT_EQ(Shell(objdump + " -p " + ShellQuote(exe.string()) + " >" + ShellQuote(dump.string())),
            0);
  *text = ReadWholeFile(dump);
  std::istringstream lines(*text);
  std::vector<std::string> dlls;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("\tDLL Name: ", 0) != 0) continue;
    std::string upper;
    for (char c : line.substr(11)) {
      upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    dlls.push_back(upper);
  }
  std::sort(dlls.begin(), dlls.end());
  return dlls;
}

// The image of a 32-bit launcher: PE32 of its subsystem, importing only what every start needs,
// as a 64-bit launcher does; the other libraries are loaded when a feature first calls them.
TEST_F(LauncherScenario, ThirtyTwoBitLauncherImportsOnlyKernel32AndMsvcrt) {
  for (bool console : {true, false}) {
    SCOPED_TRACE(console ? "console" : "windowed");
    std::string text;
    EXPECT_EQ(ImportedLibraries(Build(console, "w32"), "i686-w64-mingw32-objdump", &text),
              (std::vector<std::string>{"KERNEL32.DLL", "MSVCRT.DLL"}));
    EXPECT_NE(text.find("Magic\t\t\t010b\t(PE32)"), std::string::npos);
    EXPECT_NE(text.find(console ? "Subsystem\t\t00000003\t(Windows CUI)"
                                : "Subsystem\t\t00000002\t(Windows GUI)"),
              std::string::npos);
  }
}

// Every library a 64-bit launcher imports is loaded before it starts, whatever it does: only
// the two every start needs are imported; the others are loaded when a feature first calls them.
TEST_F(LauncherScenario, SixtyFourBitLauncherImportsOnlyKernel32AndMsvcrt) {
  for (bool console : {true, false}) {
    std::string text;
    EXPECT_EQ(ImportedLibraries(Build(console, "w64"), "x86_64-w64-mingw32-objdump", &text),
              (std::vector<std::string>{"KERNEL32.DLL", "MSVCRT.DLL"}))
        << (console ? "console" : "windowed");
  }
}

}  // namespace
}  // namespace scenarios
