// What the virtual machine is given: class path, options, main class, arguments and the
// user's option files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

// What the virtual machine is given: class path below the launcher's folder, the folder
// property, the options with variables expanded, the main class and the wide arguments.
TEST_F(LauncherScenario, PassesClassPathOptionsClassAndUnicodeArguments) {
  Home(app_ / "jre", "17");
  config_[CFG_CLASSPATH] = "app.jar;lib\\dép.jar; ;C:\\abs\\x.jar;%OSTREL_TEST_DIR%\\y.jar;";
  config_[CFG_JVM_OPTIONS] = "-Xmx64m -Dvalue=%OSTREL_TEST_VALUE% -Dunset=%OSTREL_UNSET%";
  config_[CFG_MAIN_CLASS] = Encode("dé.Mäin");
  Outcome run =
      Run(Build(), "'ünï cödé' 'a b' '' Ω", "OSTREL_TEST_DIR='D:\\shared' OSTREL_TEST_VALUE=42");
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  const std::string folder = WinPath(app_);
  EXPECT_TRUE(run.Logged("jvm option -Djava.class.path=" + folder + "\\app.jar;" + folder +
                         "\\lib\\dép.jar;C:\\abs\\x.jar;D:\\shared\\y.jar"))
      << run.log;
  EXPECT_TRUE(run.Recorded("option -Dostrel.launcher.dir=" + folder)) << run.record;
  EXPECT_TRUE(run.Recorded("option -Xmx64m"));
  EXPECT_TRUE(run.Recorded("option -Dvalue=42"));
  EXPECT_TRUE(run.Recorded("option -Dunset=%OSTREL_UNSET%"));
  // Named for tools as java names it; no launcher hook among the options.
  EXPECT_NE(run.record.find("\noption -Dsun.java.command="), std::string::npos) << run.record;
  EXPECT_FALSE(run.Recorded("option exit (hook)")) << run.record;
  EXPECT_TRUE(run.Recorded("findclass d\xc3\xa9/M\xc3\xa4in")) << run.record;
  EXPECT_TRUE(run.Recorded("method main ([Ljava/lang/String;)V"));
  EXPECT_TRUE(
      run.Recorded("array 4\nargument ünï cödé\nargument a b\nargument \nargument Ω\nmain\n"
                   "detach\ndestroy"))
      << run.record;
}

// The Windows layer's part of starting as java does: the virtual machine is created, and main
// runs, on a new thread whose stack is reserved at the size -Xss asks for (1 MiB without it).
TEST_F(LauncherScenario, MainRunsOnANewThreadWithTheStackXssAsksFor) {
  Home(app_ / "jre", "17");
  struct Case {
    const char* options;
    const char* kib;
  };
  for (const Case& c :
       std::vector<Case>{{"", "1024"}, {"-Xss2m -Xmx64m", "2048"}, {"-Xss8m -Xss3m", "3072"}}) {
    config_[CFG_JVM_OPTIONS] = c.options;
    Outcome run = Run(Build());
    ASSERT_EQ(run.code, 0) << run.log << run.err;
    EXPECT_TRUE(run.Recorded("thread other")) << run.record;
    EXPECT_TRUE(run.Recorded(std::string("stack KiB ") + c.kib)) << c.options << run.record;
  }
}

// Blanks around the main class are ignored, and a name of any length is looked up whole.
TEST_F(LauncherScenario, MainClassIsTrimmedAndMayBeLong) {
  Home(app_ / "jre", "17");
  std::string long_name;
  for (int i = 0; i < 6; ++i)
    long_name += "package" + std::string(100, static_cast<char>('a' + i)) + ".";
  long_name += "Main";
  for (const std::string& name : {std::string(" \tdemo.Main  "), long_name}) {
    config_[CFG_MAIN_CLASS] = Encode(name);
    Outcome run = Run(Build());
    ASSERT_EQ(run.code, 0) << run.log << run.err;
    std::string lookup = name == long_name ? long_name : "demo.Main";
    for (char& c : lookup) c = c == '.' ? '/' : c;
    EXPECT_TRUE(run.Recorded("findclass " + lookup)) << run.record;
  }
}

// Options the virtual machine cannot read are named: one the ANSI code page cannot hold stops
// the start before the virtual machine sees it; a refusal by the virtual machine lists them all.
TEST_F(LauncherScenario, OptionsThatCannotBeGivenAreNamed) {
  Home(app_ / "jre", "17");
  config_[CFG_JVM_OPTIONS] = "-Xmx64m %OSTREL_EMPTY% -Dname=Ωmega";
  fs::path exe = Build();
  Outcome lossy = Run(exe, "", "OSTREL_EMPTY=");
  EXPECT_EQ(lossy.code, 207) << lossy.log;
  EXPECT_NE(lossy.err.find("The option -Dname=Ωmega holds letters"), std::string::npos)
      << lossy.err;
  EXPECT_TRUE(lossy.Logged("refused option -Dname=Ωmega")) << lossy.log;
  EXPECT_EQ(lossy.record, "");

  config_[CFG_JVM_OPTIONS] = "-Xmx64m %OSTREL_EMPTY% -Dname=mega";
  Outcome refused = Run(Build(), "", "OSTREL_EMPTY= OSTREL_FAKE_JVM_FAIL=create");
  EXPECT_EQ(refused.code, 207) << refused.log;
  EXPECT_NE(refused.err.find("JNI_CreateJavaVM returned -1. Options given:\r\n"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("\n-Xmx64m\r\n-Dname=mega"), std::string::npos) << refused.err;
  EXPECT_NE(refused.log.find("failure details JNI_CreateJavaVM returned -1. Options given:"),
            std::string::npos)
      << refused.log;
  // The word that expanded to nothing reached the virtual machine neither time.
  EXPECT_EQ(refused.record.find("option \n"), std::string::npos) << refused.record;
  EXPECT_NE(refused.record.find("option -Xmx64m\noption -Dname=mega\noption -Dsun.java.command="),
            std::string::npos)
      << refused.record;
}

TEST_F(LauncherScenario, LauncherInANonLatinFolderGivesTheVirtualMachineUsablePaths) {
  app_ = dir_ / "приложение";
  fs::create_directories(app_);
  Home(app_ / "jre", "17");
  WriteWholeFile(app_ / "app.jar", "jar");
  Outcome run = Run(Build());
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  // The code page cannot hold these letters: the options carry the short form, which names
  // the same file through the interface the virtual machine reads it with.
  EXPECT_TRUE(run.record.find("classpath exists ") != std::string::npos) << run.record;
  EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
  EXPECT_EQ(run.record.find('?'), std::string::npos) << run.record;
}

// The options of a JAR's manifest reach only runtimes that honour them, as java -jar honours
// them; the real runtime is Java 11 alone, so Java 8 and 22 are stand-ins with release files.
TEST_F(LauncherScenario, GuardedOptionsReachOnlyRuntimesOfTheirVersion) {
  config_[CFG_JVM_OPTIONS] =
      "{9}--add-opens=java.base/java.lang=ALL-UNNAMED {22}--enable-native-access=ALL-UNNAMED "
      "-Xmx64m";
  struct Case {
    const char* version;
    bool opens, native_access;
  };
  for (const Case& c :
       {Case{"1.8.0_291", false, false}, Case{"11.0.2", true, false}, Case{"22", true, true}}) {
    fs::remove_all(app_ / "jre");
    Home(app_ / "jre", c.version);
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 0) << c.version << "\n" << run.log;
    EXPECT_EQ(run.Recorded("option --add-opens=java.base/java.lang=ALL-UNNAMED"), c.opens)
        << c.version << "\n"
        << run.record;
    EXPECT_EQ(run.Recorded("option --enable-native-access=ALL-UNNAMED"), c.native_access)
        << c.version << "\n"
        << run.record;
    EXPECT_TRUE(run.Recorded("option -Xmx64m")) << c.version << "\n" << run.record;
  }
}

// The user's option files come after the built-in options, the per-user one last; blanks inside
// a line stay, comments and blank lines go, variables are expanded.
TEST_F(LauncherScenario, UserOptionFilesComeAfterTheBuiltInOptions) {
  Home(app_ / "jre", "17");
  config_[CFG_JVM_OPTIONS] = "-Xmx256m -Dsource=built-in";
  WriteWholeFile(app_ / "app.vmoptions",
                 "\xEF\xBB\xBF# options of this installation\r\n-Xmx512m\r\n\r\n"
                 "  -Dtitle=My App  \r\n-Dlogs=%OSTREL_TEST_DIR%\\logs\r\n"
                 "--add-opens java.base/java.lang=ALL-UNNAMED\r\n");
  fs::create_directories(UserFolder());
  WriteWholeFile(UserFolder() / "app.vmoptions", "-Xmx1g\n-Dsource=user\n");
  Outcome run = Run(Build(), "", "OSTREL_TEST_DIR='D:\\data'");
  fs::remove(UserFolder() / "app.vmoptions");
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_NE(run.record.find("option -Xmx256m\noption -Dsource=built-in\noption -Xmx512m\n"
                            "option -Dtitle=My App\noption -Dlogs=D:\\data\\logs\n"
                            "option --add-opens=java.base/java.lang=ALL-UNNAMED\n"
                            "option -Xmx1g\noption -Dsource=user\noption -Dsun.java.command="),
            std::string::npos)
      << run.record;
  EXPECT_TRUE(run.Logged("vmoptions read " + WinPath(app_ / "app.vmoptions"))) << run.log;
  EXPECT_TRUE(run.Logged("vmoptions read " + UserFolderWindows() + "\\app.vmoptions")) << run.log;
}

// A file that cannot be read whole is left out whole, named in the log and on standard error (a
// windowed launcher's automatic output file when it has no console); the other file and the
// start go on.
TEST_F(LauncherScenario, UserOptionFileThatCannotBeReadIsLeftOutWhole) {
  Home(app_ / "jre", "17");
  fs::create_directories(UserFolder());
  struct Case {
    const char* name;
    std::string beside, user;
    const char* logged;  // what the log says after naming the file beside the launcher
    const char* warned;  // why, on standard error
  };
  const fs::path beside = app_ / "app.vmoptions";
  for (const Case& c : std::vector<Case>{
           {"Latin1", "-Dgood=1\n-Dcity=K\xF6ln\n", "-Duser=1\n",
            "vmoptions problem not UTF-8\nvmoptions line 2\n", "not UTF-8 (line 2)"},
           {"Utf16",
            std::string("\xFF\xFE-\0D\0x\0=\0"
                        "1\0",
                        12),
            "-Duser=1\n", "vmoptions problem a zero byte\nvmoptions line 1\n",
            "a zero byte (line 1)"},
           {"ZeroByte", std::string("-Dgood=1\r\n-Da\0b\r\n", 17), "-Duser=1\n",
            "vmoptions problem a zero byte\nvmoptions line 2\n", "a zero byte (line 2)"},
           {"Folder", "", "-Duser=1\n", "vmoptions problem cannot be read\n", "cannot be read"},
       }) {
    fs::remove_all(beside);
    if (std::string(c.name) == "Folder") {
      fs::create_directories(beside / "inside");
    } else {
      WriteWholeFile(beside, c.beside);
    }
    WriteWholeFile(UserFolder() / "app.vmoptions", c.user);
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 0) << c.name << "\n" << run.log;
    EXPECT_NE(run.log.find("vmoptions refused " + WinPath(beside) + "\n" + c.logged),
              std::string::npos)
        << c.name << "\n"
        << run.log;
    EXPECT_FALSE(run.Recorded("option -Dgood=1")) << c.name << "\n" << run.record;
    EXPECT_NE(run.record.find("option -Duser=1\noption -Dsun.java.command="), std::string::npos)
        << c.name << "\n"
        << run.record;
    EXPECT_NE(
        run.err.find("The option file " + WinPath(beside) + " is ignored: " + c.warned + ".\r\n"),
        std::string::npos)
        << c.name << "\n"
        << run.err;
  }
  fs::remove(UserFolder() / "app.vmoptions");
  // Started as Explorer starts it, a windowed launcher says so in its standard-error file.
  fs::remove_all(beside);
  WriteWholeFile(beside, "-Dcity=K\xF6ln\n");
  Outcome windowed = RunStarted(Build(false));
  EXPECT_EQ(windowed.code, 0) << windowed.log;
  EXPECT_NE(
      ReadWholeFile(app_ / "stderr.log")
          .find("The option file " + WinPath(beside) + " is ignored: not UTF-8 (line 1).\r\n"),
      std::string::npos)
      << windowed.log;
}

}  // namespace
}  // namespace scenarios
