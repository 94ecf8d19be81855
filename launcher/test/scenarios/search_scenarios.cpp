// Where the launcher looks for a runtime, in which order, and which one it accepts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

// Each search digit finds the runtime it names; the others are absent.
struct SearchCase {
  // Becomes the last part of the test's name through the generator lambda below, so googletest
  // needs it unique within the suite and made of letters, digits and underscores.
  const char* name;
  // Replaces the order "012345" that SetUp configures, so a case names just the places it means to
  // test and no other place can supply a runtime.
  const char* order;
  // Lays out the place; returns the jvm.dll the launcher must accept (Windows form).
  std::string (*layout)(LauncherScenario*, const fs::path& dir, const fs::path& app,
                        std::string* environment);
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* out) {
  *out << c.name;
}

// The layouts are captureless lambdas outside the class, so they cannot reach the fixture's
// protected members. The using declarations make these two public. The layouts' casts to
// SearchDigit hold because TEST_P passes an object of a class derived from it.
class SearchDigit : public LauncherScenario, public ::testing::WithParamInterface<SearchCase> {
 public:
  using LauncherScenario::Home;
  using LauncherScenario::RegAdd;
};

TEST_P(SearchDigit, FindsTheRuntimeItNames) {
  std::string environment;
  // SetUp has already emptied the scenario folder and cleared the JavaSoft keys, so what the
  // layout creates is what the launcher can find there. The layout may also fill in the
  // environment.
  std::string expected = GetParam().layout(this, dir_, app_, &environment);
  // This must precede Build, which copies the configuration into the launcher's string table; a
  // later change would not reach the linked program.
  config_[CFG_JVM_SEARCH_ORDER] = GetParam().order;
  // Run pastes the environment unquoted into a shell command in front of the wine loader, so each
  // layout quotes the value it assigns.
  Outcome run = Run(Build(), "", environment);
  EXPECT_EQ(run.code, 0) << run.log << run.err;
  // Logged looks for the text followed by a newline, so the accepted path must match to its end
  // and a longer path does not pass.
  EXPECT_TRUE(run.Logged("accepted " + expected)) << run.log;
  // The record is written by the test runtime, not the launcher: it shows that the accepted
  // library was also started and its main class reached.
  EXPECT_TRUE(run.Recorded("main")) << run.record;
}

INSTANTIATE_TEST_SUITE_P(
    Digits, SearchDigit,
    ::testing::Values(
        SearchCase{"BundledJre", "0",
                   [](LauncherScenario* s, const fs::path&, const fs::path& app, std::string*) {
                     return JvmOf(static_cast<SearchDigit*>(s)->Home(app / "jre", "17.0.2"));
                   }},
        SearchCase{"BundledRuntime", "0",
                   [](LauncherScenario* s, const fs::path&, const fs::path& app, std::string*) {
                     // Same digit as the case before: the bundled runtime may lie in "runtime" as
                     // well as in "jre" beside the launcher.
                     return JvmOf(static_cast<SearchDigit*>(s)->Home(app / "runtime", "21"));
                   }},
        SearchCase{"JavaHomeWithUnicodeName", "1",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string* e) {
                     // The name mixes umlauts with Chinese characters, which code page 1252 cannot
                     // hold, so a narrow conversion on the way would lose the path.
                     // WineEnvironment's UTF-8 locale lets wine read the variable's bytes
                     // correctly.
                     fs::path home =
                         static_cast<SearchDigit*>(s)->Home(dir / "Jävä Hömé 世界", "11.0.2");
                     *e = "JAVA_HOME=" + ShellQuote(WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryOldJreKeyRuntimeLib", "2",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jre8", "1.8.0_291");
                     // The older layout takes two steps: CurrentVersion holds "1.8", which names
                     // the subkey, and RuntimeLib there gives the path of jvm.dll itself instead
                     // of a home.
                     const std::string key = "HKLM\\SOFTWARE\\JavaSoft\\Java Runtime Environment";
                     SearchDigit::RegAdd(key, "CurrentVersion", "1.8");
                     SearchDigit::RegAdd(key + "\\1.8", "RuntimeLib", JvmOf(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryNewJreKeyJavaHome", "2",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jre17", "17.0.2");
                     // No CurrentVersion is written here, so the launcher has to find the
                     // version's subkey without that pointer. JavaHome gives the folder, and the
                     // library is looked for below it.
                     SearchDigit::RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JRE\\17", "JavaHome",
                                         WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryOldJdkKey", "3",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jdk8", "1.8.0_202");
                     // CurrentVersion leads to the subkey as for the old JRE key, but the value
                     // there is JavaHome, so the path of jvm.dll has to be derived from the home.
                     const std::string key = "HKLM\\SOFTWARE\\JavaSoft\\Java Development Kit";
                     SearchDigit::RegAdd(key, "CurrentVersion", "1.8");
                     SearchDigit::RegAdd(key + "\\1.8", "JavaHome", WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"RegistryNewJdkKey", "3",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "jdk21", "21.0.1");
                     // The subkey carries the full version, 21.0.1, where the JRE case has just
                     // the major number; both forms must be found.
                     SearchDigit::RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JDK\\21.0.1", "JavaHome",
                                         WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"JavaOnPath", "4",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string* e) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "on path", "17");
                     // The file is plain text and could not run. Its presence marks the folder on
                     // the path, and the launcher must go from bin up to the home and down to the
                     // library.
                     WriteWholeFile(home / "bin/java.exe", "stand-in");
                     *e = "WINEPATH=" + ShellQuote(WinPath(home / "bin"));
                     return JvmOf(home);
                   }},
        SearchCase{"CurrentUserRegistry", "5",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string*) {
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "user jdk", "17");
                     // The key is the one digit 3 reads under HKLM, here in the user's hive, and
                     // the order "5" leaves the machine's keys out of the search.
                     SearchDigit::RegAdd("HKCU\\SOFTWARE\\JavaSoft\\JDK\\17", "JavaHome",
                                         WinPath(home));
                     return JvmOf(home);
                   }},
        SearchCase{"UnknownDigitsSkipped", "x9;1",
                   [](LauncherScenario* s, const fs::path& dir, const fs::path&, std::string* e) {
                     // In the order "x9;1" the first three characters name no place; the launcher
                     // must pass over them and still reach the 1, which reads JAVA_HOME.
                     fs::path home = static_cast<SearchDigit*>(s)->Home(dir / "home", "17");
                     *e = "JAVA_HOME=" + ShellQuote(WinPath(home));
                     return JvmOf(home);
                   }}),
    [](const auto& test) { return std::string(test.param.name); });

// Both runtimes are valid and of the same version, so the order alone decides: "10" must give the
// JAVA_HOME runtime and "01" the bundled one.
TEST_F(LauncherScenario, SearchFollowsTheOrderOfTheDigits) {
  Home(app_ / "jre", "17");
  fs::path home = Home(dir_ / "home", "17");
  for (const auto& [order, expected] : std::vector<std::pair<std::string, std::string>>{
           {"10", JvmOf(home)}, {"01", JvmOf(app_ / "jre")}}) {
    config_[CFG_JVM_SEARCH_ORDER] = order;
    // The launcher is linked anew on each pass because the order is part of its resources. Run
    // removes the previous log first, so the check below sees this pass alone.
    Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(home)));
    EXPECT_EQ(run.code, 0) << order;
    EXPECT_TRUE(run.Logged("accepted " + expected)) << order << "\n" << run.log;
  }
}

// The version comes from the runtime itself and is compared in both numbering schemes.
struct VersionCase {
  const char* name;
  const char* release;  // "" for none
  bool java_dll;        // a bin\java.dll with the version 8.0.2910.10
  const char* minimum;
  bool accepted;
  const char* logged;  // the version line, or the reason skipped
};

void PrintTo(const VersionCase& c, std::ostream* out) {
  *out << c.name;
}

// The test body calls the protected helpers itself, from a derived class, so this fixture needs no
// using declarations as SearchDigit does.
class VersionCheck : public LauncherScenario, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheck, AcceptsOnlyARuntimeAtLeastTheMinimum) {
  const VersionCase& c = GetParam();
  fs::path home = Home(app_ / "jre", c.release);
  // The library holds just a version resource. Its version 8.0.2910.10 has to be read as
  // 1.8.0_291: major 8, and update 291 from the third number, 2910, divided by ten.
  if (c.java_dll) fs::copy_file(kFake / Launcher().version_library, home / "bin/java.dll");
  config_[CFG_JVM_MIN_VER] = c.minimum;
  // Searching the bundled place alone keeps any other runtime from being accepted after this one
  // is refused.
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  Outcome run = Run(Build());
  EXPECT_TRUE(run.Logged(c.logged)) << run.log;
  if (c.accepted) {
    EXPECT_EQ(run.code, 0) << run.log;
  } else {
    // 204 is the exit code when the search ends with no acceptable runtime; the scenarios below
    // expect 202 for a configuration value that is refused.
    EXPECT_EQ(run.code, 204) << run.log;
    // The default lowest version, 1.2.0, rules out no runtime a launcher can start: not named.
    const std::string shown =
        std::string(c.minimum) == "1.2.0" ? "" : " (min " + std::string(c.minimum) + ")";
    EXPECT_NE(run.err.find("Unable to locate suitable Java Runtime" + shown + " on this machine."),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(run.Recorded("main"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionCheck,
    ::testing::Values(
        VersionCase{"NewSchemeAboveOld", "17.0.2", false, "1.8.0_291", true, "version 17.0.2"},
        VersionCase{"OldSchemeUpdateTooLow", "1.8.0_291", false, "1.8.0_301", false,
                    "skipped version 1.8.0_291 is below 1.8.0_301"},
        VersionCase{"OldSchemeBelowNew", "1.8.0_291", false, "11", false,
                    "skipped version 1.8.0_291 is below 11"},
        VersionCase{"NewSchemeTooLow", "11.0.2", false, "17.0.1", false,
                    "skipped version 11.0.2 is below 17.0.1"},
        VersionCase{"FromVersionResource", "", true, "1.8", true, "version 1.8.0_291"},
        VersionCase{"Unreadable", "", false, "1.2.0", false, "skipped version unknown"}),
    [](const auto& test) { return std::string(test.param.name); });

// The runtime in jre is bait: it would be accepted if the launcher searched, so accepting
// vm\jvm.dll shows that the configured library came first.
TEST_F(LauncherScenario, JvmDllNamesTheLibraryAndSkipsTheSearch) {
  Home(app_ / "jre", "17");
  fs::create_directories(app_ / "vm");
  // No release file: version unknown.
  fs::copy_file(kFake / Launcher().runtime, app_ / "vm/jvm.dll");
  // The path is relative to the launcher's own folder. SetUp's minimum of 1.2.0 still stands, yet
  // the unknown version is no obstacle here, while a searched runtime with an unreadable version
  // is skipped.
  config_[CFG_JVM_DLL] = "vm\\jvm.dll";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + WinPath(app_ / "vm/jvm.dll"))) << run.log;
  EXPECT_EQ(run.log.find("search 0"), std::string::npos);
}

// Runs a scenario's launchers from another current folder, and goes back at its end.
class CurrentFolder {
 public:
  // The old folder is saved in the initializer, before the change. The current folder belongs to
  // the whole process, and the shell and wine started by Run inherit it.
  explicit CurrentFolder(const fs::path& folder) : old_(fs::current_path()) {
    fs::current_path(folder);
  }
  // Runs on every way out of the test body, including an early return, so later scenarios in the
  // same process start from the usual folder.
  ~CurrentFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

// Every home is a full path before its library is checked or loaded: a relative JAVA_HOME is
// taken from the current folder, never searched for.
TEST_F(LauncherScenario, RelativeJavaHomeBecomesAFullPath) {
  fs::path home = Home(dir_ / "rel home", "17");
  CurrentFolder current(dir_);
  config_[CFG_JVM_SEARCH_ORDER] = "1";
  // One launcher serves all the values, since they differ in the environment and not in the
  // configuration.
  fs::path exe = Build();
  // The three spellings must come to the same folder. No folder "sub" exists: as usual on Windows,
  // "sub\.." is cancelled in the text of the path without looking at the disk.
  for (const char* value : {"rel home", ".\\rel home\\", "sub\\..\\rel home"}) {
    Outcome run = Run(exe, "", "JAVA_HOME=" + ShellQuote(value));
    EXPECT_EQ(run.code, 0) << value << "\n" << run.log;
    // The newline that Logged expects right after the path also proves that the trailing backslash
    // of the second spelling is gone.
    EXPECT_TRUE(run.Logged("home " + WinPath(home))) << value << "\n" << run.log;
    EXPECT_TRUE(run.Logged("accepted " + JvmOf(home))) << value << "\n" << run.log;
  }
}

TEST_F(LauncherScenario, RegistryExpandableValueIsExpanded) {
  fs::path home = Home(dir_ / "jdk", "21");
  // OSTREL_TEST_ROOT is not set for this command but for the launcher's run below, so the registry
  // keeps the percent signs and the expansion has to happen when the launcher reads the value.
  RegAdd("HKLM\\SOFTWARE\\JavaSoft\\JDK\\21", "JavaHome", "%OSTREL_TEST_ROOT%\\jdk",
         "REG_EXPAND_SZ");
  config_[CFG_JVM_SEARCH_ORDER] = "3";
  Outcome run = Run(Build(), "", "OSTREL_TEST_ROOT=" + ShellQuote(WinPath(dir_)));
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("accepted " + JvmOf(home))) << run.log;
}

// Only the full folders of PATH are searched, never the current folder; every java.exe found
// is tried in PATH's order, and a linked java.exe (the javapath layout) leads to its own home.
TEST_F(LauncherScenario, PathSearchesItsFullFoldersAndFollowsLinks) {
  // Bait for relative entries. From the current folder, current/bin, the entries "." and "..\bin"
  // lead to current/bin/java.exe and "bin" leads to current/bin/bin/java.exe, each with a loadable
  // runtime in its home.
  fs::path current = dir_ / "current";
  WriteWholeFile(Home(current, "17") / "bin/java.exe", "stand-in");
  WriteWholeFile(Home(current / "bin", "17") / "bin/java.exe", "stand-in");
  WriteWholeFile(Home(dir_ / "old", "17", /*bits32=*/true) / "bin/java.exe", "stand-in");
  fs::path jdk = Home(dir_ / "jdk", "17");
  WriteWholeFile(jdk / "bin/java.exe", "stand-in");
  fs::create_directories(dir_ / "javapath");
  // No jvm.dll lies near the link. The home has to be taken from the link's target,
  // jdk/bin/java.exe, and not from the folder that is on the path.
  fs::create_symlink(jdk / "bin/java.exe", dir_ / "javapath/java.exe");
  CurrentFolder folder(current / "bin");
  config_[CFG_JVM_SEARCH_ORDER] = "4";
  const std::string old = WinPath(dir_ / "old/bin");
  // The old folder comes twice, the second time with a trailing backslash, to show that both count
  // as one. The last entry stands in double quotes, which must be removed before it is used.
  const std::string path =
      ".;bin;;..\\bin;" + old + ";" + old + "\\;\"" + WinPath(dir_ / "javapath") + "\"";
  Outcome run = Run(Build(), "", "WINEPATH=" + ShellQuote(path));
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_EQ(run.log.find(WinPath(current)), std::string::npos) << run.log;
  EXPECT_TRUE(run.Logged("java.exe " + WinPath(dir_ / "javapath/java.exe"))) << run.log;
  // The 32-bit home is seen once, as a runtime to start through its java.exe were no other found.
  const std::string other = "other bitness " + old + "\\java.exe\n";
  EXPECT_NE(run.log.find(other), std::string::npos) << run.log;
  // Equal first and last positions mean a single occurrence; the check before it rules out that
  // both are npos.
  EXPECT_EQ(run.log.find(other), run.log.rfind(other)) << "one home, tried once\n" << run.log;
  EXPECT_TRUE(run.Logged("accepted " + JvmOf(jdk))) << run.log;
}

TEST_F(LauncherScenario, LibraryOfAnotherMachineIsNamedByIt) {
  fs::path home = Home(app_ / "jre", "17");
  std::string image = ReadWholeFile(home / "bin/server/jvm.dll");
  // The PE format keeps the offset of its header at 0x3C, low byte first; the low two bytes are
  // enough for a small library. Bytes 80 00, for example, would give 128.
  unsigned offset =
      static_cast<unsigned char>(image[0x3C]) | static_cast<unsigned char>(image[0x3D]) << 8;
  // The machine field follows the four-byte PE signature. ARM64 is 0xAA64, stored low byte first,
  // so 0x64 goes before 0xAA. The rest of the library stays intact, leaving the machine as the one
  // reason to refuse it.
  image[offset + 4] = '\x64', image[offset + 5] = '\xAA';  // ARM64
  WriteWholeFile(home / "bin/server/jvm.dll", image);
  config_[CFG_JVM_SEARCH_ORDER] = "0";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 204) << run.log;
  // The reason stands on its own line below the library's path, with Windows line ends. The text
  // names x64, so it fits the 64-bit launcher.
  EXPECT_NE(run.err.find(JvmOf(home) + "\r\n    a library for ARM64, not for x64"),
            std::string::npos)
      << run.err;
}

// The lowest version loses the blanks around it; a value that is still no version is an error
// of the launcher's configuration, never a check switched off.
TEST_F(LauncherScenario, MinimumVersionIsTrimmedOrRefused) {
  Home(app_ / "jre", "17");
  struct Case {
    const char* minimum;
    int code;
    const char* shown;
  };
  const std::string exe = WinPath(app_ / "app.exe");
  // With runtime 17, " 17 " trims to an equal version and passes. " 18" is refused as too high and
  // shown trimmed, "(min 18)". "v18" and "abc" are no versions, so they end with 202 and are
  // quoted in the message.
  for (const Case& c : std::vector<Case>{
           {" 17 ", 0, ""},
           {" 18", 204, "Unable to locate suitable Java Runtime (min 18) on this machine."},
           {"v18", 202,
            "The lowest Java version in the launcher's configuration (id 1001), \"v18\", "
            "is not a version."},
           {"abc", 202, "(id 1001), \"abc\", is not a version."},
       }) {
    config_[CFG_JVM_MIN_VER] = c.minimum;
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, c.code) << c.minimum << "\n" << run.log;
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.minimum << "\n" << run.err;
    if (c.code == 202) {
      EXPECT_NE(run.err.find("Error accessing file/directory: " + exe), std::string::npos);
      // SetUp's order starts with 0, so a search would have logged this line first. Its absence
      // shows that the bad value stopped the launcher before it looked for a runtime.
      EXPECT_FALSE(run.Logged("search 0")) << run.log;
    }
  }
}

// A release file read as the JDK writes it and tools read it: a byte order mark, blanks around
// "=", and the version after a long line.
TEST_F(LauncherScenario, ReleaseFileIsReadWhole) {
  fs::path home = Home(app_ / "jre", "");
  // Written here because Home's release file has a fixed, plain form. The 9000 letters push
  // JAVA_VERSION beyond the first 8 KB, where a reader with a buffer of that size would stop.
  WriteWholeFile(home / "release", "\xEF\xBB\xBFIMPLEMENTOR=\"Test\"\r\nMODULES=\"" +
                                       std::string(9000, 'm') +
                                       "\"\r\nJAVA_VERSION = \"17.0.2\"\r\n");
  // A minimum of 17 makes the run depend on the file: a version that could not be read would be
  // refused.
  config_[CFG_JVM_MIN_VER] = "17";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("version 17.0.2")) << run.log;
}

// A place named many times is searched once, and with no lowest version the message says no
// "(min )".
TEST_F(LauncherScenario, RepeatedDigitSearchesOnceAndNoMinimumIsWordedForIt) {
  fs::create_directories(dir_ / "empty home");
  config_[CFG_JVM_MIN_VER] = "";
  // Three thousand equal digits must lead to one search and one entry in the message, not to
  // thousands of them.
  config_[CFG_JVM_SEARCH_ORDER] = std::string(3000, '1');
  Outcome run = Run(Build(), "", "JAVA_HOME=" + ShellQuote(WinPath(dir_ / "empty home")));
  EXPECT_EQ(run.code, 204) << run.log;
  EXPECT_NE(run.err.find("Unable to locate suitable Java Runtime on this machine."),
            std::string::npos)
      << run.err;
  const std::string skipped = WinPath(dir_ / "empty home") + "\r\n    no jvm.dll below this folder";
  EXPECT_NE(run.err.find(skipped), std::string::npos) << run.err;
  // The check above proves that the entry is there; equal first and last positions then prove that
  // it is there once.
  EXPECT_EQ(run.err.find(skipped), run.err.rfind(skipped)) << run.err;
  EXPECT_EQ(run.log.find("search 1\n"), run.log.rfind("search 1\n")) << run.log;
}

}  // namespace
}  // namespace scenarios
