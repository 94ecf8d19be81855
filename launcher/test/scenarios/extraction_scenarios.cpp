// Embedded JARs: where they are extracted, and what the launcher refuses to trust or write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

TEST_F(LauncherScenario, ExtractsEmbeddedJarsWhereTheSettingSays) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK app"},
                                            {"l\xc3\xaf"
                                             "b.jar",
                                             "PK lib"}}));
  RemoveExtractionFolders();
  std::string below_app;
  for (const char* where : {"0", "1", "2"}) {
    SCOPED_TRACE(where);
    config_[CFG_EXTRACT_JARS_LOCAL] = where;
    fs::path exe = Build();
    Outcome run = Run(exe);
    ASSERT_EQ(run.code, 0) << run.log << run.err;
    std::string folder = ExtractionFolder(run);
    // Below the launcher's folder and the temporary folder: named after this launcher alone.
    const std::string name = folder.substr(folder.rfind('\\') + 1);
    if (std::string(where) == "0") {
      EXPECT_EQ(folder, WinPath(app_));
    } else {
      // "ostrel-", the hash of the launcher's path, "-", the hash of the path and the archive.
      EXPECT_TRUE(std::regex_match(name, std::regex("ostrel-[0-9a-f]{16}-[0-9a-f]{16}"))) << name;
    }
    if (std::string(where) == "1") {
      EXPECT_EQ(folder, WinPath(app_) + "\\" + name);
      below_app = name;
    }
    if (std::string(where) == "2") {
      EXPECT_EQ(folder.rfind("C:\\users\\", 0), 0u) << folder;
    }
    for (const char* file : {"\\app.jar",
                             "\\l\xc3\xaf"
                             "b.jar"}) {
      EXPECT_TRUE(run.Logged("embedded written " + folder + file)) << run.log;
      EXPECT_NE(run.log.find(folder + file), std::string::npos);
    }
    EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
    // The class path names app.jar once, though it is both configured and extracted in case 0.
    EXPECT_EQ(run.log.find("app.jar;" + WinPath(app_) + "\\app.jar"), std::string::npos);
    Outcome again = Run(exe);
    EXPECT_TRUE(again.Logged("embedded unchanged " + folder + "\\app.jar")) << again.log;
  }
  const fs::path encoded = below_app;
  EXPECT_EQ(ReadWholeFile(app_ / encoded / "app.jar"), "PK app");
  EXPECT_EQ(ReadWholeFile(app_ / encoded /
                          "l\xc3\xaf"
                          "b.jar"),
            "PK lib");
  struct stat status;
  ASSERT_EQ(stat((app_ / encoded / "app.jar").c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 1655526400) << "the entry's FILETIME";
}

TEST_F(LauncherScenario, EmbeddedNameReachingOutsideItsFolderIsRefused) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK"}, {"../evil.jar", "PK evil"}}));
  config_[CFG_EXTRACT_JARS_LOCAL] = "0";
  Outcome run = Run(Build());
  EXPECT_EQ(run.code, 202) << run.log;
  EXPECT_NE(run.err.find("Error accessing file/directory: " + WinPath(app_ / "app.exe")),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "evil.jar"));
  EXPECT_FALSE(run.Recorded("main"));
}

// A ";" in the launcher's folder does not split its class path items: the extracted files reach
// the virtual machine whole (in their short form, which holds no ";").
TEST_F(LauncherScenario, SemicolonInTheLaunchersFolderKeepsTheClassPathWhole) {
  app_ = dir_ / "app;folder";
  fs::create_directories(app_);
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK lib"}}));
  WriteWholeFile(app_ / "app.jar", "PK app");
  for (const char* where : {"0", "1"}) {
    SCOPED_TRACE(where);
    config_[CFG_EXTRACT_JARS_LOCAL] = where;
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 0) << run.log;
    EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
    size_t found = 0;
    for (size_t at = 0; (at = run.record.find("classpath exists ", at)) != std::string::npos; ++at)
      ++found;
    EXPECT_EQ(found, 2u) << run.record;
  }
}

// Four launchers started together, three times over from an empty folder: every start extracts
// or finds the files in place, none fails, and no temporary file is left behind.
TEST_F(LauncherScenario, LaunchersStartedTogetherAllExtract) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", std::string(300000, 'a')},
                                            {"\\lib.jar", std::string(200000, 'b')}}));
  fs::path exe = Build();
  std::string folder = ExtractionFolder(Run(exe));
  ASSERT_FALSE(folder.empty());
  for (int round = 0; round < 3; ++round) {
    fs::remove_all(HostPath(folder));
    std::string command;
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      command += "(" + WineEnvironment() +
                 "OSTREL_LAUNCHER_LOG=" + ShellQuote(WinPath(dir_ / ("log" + n))) +
                 " " OSTREL_WINE " " + ShellQuote(exe.string()) + " >/dev/null 2>&1; echo $? >" +
                 ShellQuote((dir_ / ("code" + n)).string()) + ") & ";
    }
    Shell(command + "wait");
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      EXPECT_EQ(ReadWholeFile(dir_ / ("code" + n)), "0\n")
          << "round " << round << " launcher " << n << "\n"
          << ReadWholeFile(dir_ / ("log" + n));
    }
    for (const auto& entry : fs::directory_iterator(HostPath(folder))) {
      EXPECT_EQ(entry.path().extension(), ".jar") << entry.path();
    }
    EXPECT_EQ(ReadWholeFile(HostPath(folder) / "app.jar"), std::string(300000, 'a'));
  }
}

// Two applications with the same main class never share their extraction folder.
TEST_F(LauncherScenario, EachLauncherHasItsOwnExtractionFolder) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK one"}}));
  config_[CFG_MAIN_CLASS] = Encode(std::string(300, 'M'));  // no limit from the folder's name
  fs::path first = Build();
  fs::rename(first, app_ / "first.exe");
  WriteWholeFile(archive_, EmbeddedArchive({{"\\lib.jar", "PK two"}}));
  fs::path second = Build();
  Outcome one = Run(app_ / "first.exe"), two = Run(second);
  EXPECT_EQ(one.code, 0) << one.log;
  EXPECT_EQ(two.code, 0) << two.log;
  EXPECT_NE(ExtractionFolder(one), ExtractionFolder(two));
  EXPECT_EQ(ReadWholeFile(HostPath(ExtractionFolder(one)) / "lib.jar"), "PK one");
  EXPECT_EQ(ReadWholeFile(HostPath(ExtractionFolder(two)) / "lib.jar"), "PK two");
}

// The temporary folder is shared with other users: the launcher makes its folder its own and
// trusts what is there by size and time only then; it refuses a link in its place.
TEST_F(LauncherScenario, NothingInTheTemporaryFolderIsTrusted) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK genuine"}}));
  fs::path exe = Build();
  Outcome first = Run(exe);
  ASSERT_EQ(first.code, 0) << first.log;
  const fs::path folder = HostPath(ExtractionFolder(first));
  fs::remove_all(folder);
  Outcome created = Run(exe);
  EXPECT_TRUE(created.Logged("embedded trust size and time")) << created.log;
  EXPECT_TRUE(created.Logged("embedded written " + ExtractionFolder(first) + "\\app.jar"));

  // A folder someone else made (here: made outside wine, so it carries no owner-only access
  // list): a planted file of the same size and time is compared byte by byte and replaced.
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);
  WriteWholeFile(folder / "app.jar", "PK planted");  // the same size as "PK genuine"
  ASSERT_EQ(Shell("touch -d @1655526400 " + ShellQuote((folder / "app.jar").string())), 0);
  Outcome planted = Run(exe);
  EXPECT_EQ(planted.code, 0) << planted.log;
  EXPECT_TRUE(planted.Logged("embedded trust content")) << planted.log;
  EXPECT_TRUE(planted.Logged("embedded written " + ExtractionFolder(first) + "\\app.jar"))
      << planted.log;
  EXPECT_EQ(ReadWholeFile(folder / "app.jar"), "PK genuine");

  // A link in the folder's place is refused.
  fs::remove_all(folder);
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", folder);
  Outcome linked = Run(exe);
  EXPECT_EQ(linked.code, 203) << linked.log;
  EXPECT_TRUE(
      linked.Logged("failure text Error writing to file/directory: " + ExtractionFolder(first)))
      << linked.log;
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere/app.jar"));
  EXPECT_FALSE(linked.Recorded("main"));

  // A folder that belongs to another user is refused.
  fs::remove(folder);
  fs::create_directories(folder);
  ASSERT_EQ(chown(folder.c_str(), 4242, 4242), 0);
  Outcome foreign = Run(exe);
  EXPECT_EQ(foreign.code, 203) << foreign.log;
  EXPECT_NE(foreign.log.find("belongs to another user"), std::string::npos) << foreign.log;
  fs::remove_all(folder);
}

// Names Windows would not keep as written are refused before anything is extracted, and the
// message names the entry.
TEST_F(LauncherScenario, UnsafeEmbeddedNamesAreRefusedAndNamed) {
  Home(app_ / "jre", "17");
  config_[CFG_EXTRACT_JARS_LOCAL] = "0";
  for (const std::vector<std::pair<std::string, std::string>>& files :
       std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"\\ok.jar", "PK"}, {"\\NUL.jar", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\CON", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\a.jar.", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\a\x01.jar", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\OK.JAR", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\ok.jar.part", "PK"}},
           {{"\\ok.jar", "PK"}, {"\\" + std::string(250, 'n') + ".jar", "PK"}}}) {
    const std::string name = files.back().first.substr(1);
    SCOPED_TRACE(name);
    archive_ = dir_ / "archive.bin";
    WriteWholeFile(archive_, EmbeddedArchive(files));
    Outcome run = Run(Build());
    EXPECT_EQ(run.code, 202) << run.log;
    EXPECT_NE(run.err.find(name.find('\x01') == std::string::npos ? name : "a"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(app_ / "ok.jar"));
    EXPECT_FALSE(run.Recorded("main"));
  }
}

// An entry time of 0 (which Windows reads as "leave unchanged") is stored as 1980-01-01, so the
// file is found unchanged on the next start.
TEST_F(LauncherScenario, EntryTimeWindowsCannotStoreGetsTheSubstitute) {
  Home(app_ / "jre", "17");
  archive_ = dir_ / "archive.bin";
  config_[CFG_EXTRACT_JARS_LOCAL] = "1";
  for (unsigned long long time : {0ULL, 0xFFFFFFFFFFFFFFF0ULL}) {
    SCOPED_TRACE(time);
    WriteWholeFile(archive_, EmbeddedArchive({{"\\app.jar", "PK " + std::to_string(time)}}, time));
    fs::path exe = Build();
    Outcome run = Run(exe);
    ASSERT_EQ(run.code, 0) << run.log;
    const fs::path jar = HostPath(ExtractionFolder(run)) / "app.jar";
    struct stat status;
    ASSERT_EQ(stat(jar.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 315532800);
    Outcome again = Run(exe);
    EXPECT_EQ(again.code, 0) << again.log;
    EXPECT_TRUE(again.Logged("embedded unchanged " + ExtractionFolder(run) + "\\app.jar"))
        << again.log;
  }
}

}  // namespace
}  // namespace scenarios
