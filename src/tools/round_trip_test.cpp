// A whole generation through the real tools: the script writer, the resource compiler and the
// linker of both toolchain folders. The launchers' resources are read back and compared with the
// project they came from; no temporary file outlives the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "launcher_contract.h"
#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "script/script.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"

namespace fs = std::filesystem;

namespace {

using testing_support::CommandOutput;

std::u16string U16(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

/// Every string of every string table in an executable, by language and string id, as windres
/// reads them back into resource-script text: "LANGUAGE primary, sub" before each table, then
/// "id, L\"text\"" lines whose letters beyond ASCII are octal (\ooo) or hexadecimal (\xhhhh).
std::map<std::pair<uint16_t, uint16_t>, std::u16string> StringTables(const std::string& exe) {
  std::map<std::pair<uint16_t, uint16_t>, std::u16string> strings;
  std::istringstream rc(CommandOutput("x86_64-w64-mingw32-windres -i '" + exe + "' -O rc"));
  std::string line;
  uint16_t language = 0;
  while (std::getline(rc, line)) {
    unsigned primary, sub, id;
    if (std::sscanf(line.c_str(), "LANGUAGE %u, %u", &primary, &sub) == 2) {
      language = static_cast<uint16_t>(sub << 10 | primary);
      continue;
    }
    size_t quote = line.find('"');
    if (quote == std::string::npos || std::sscanf(line.c_str(), " %u,", &id) != 1) continue;
    std::u16string text;
    for (size_t i = quote + 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] != '\\') {
        text += static_cast<char16_t>(static_cast<uint8_t>(line[i]));
        continue;
      }
      char c = line[++i];
      if (c == 'x') {
        text += static_cast<char16_t>(std::stoul(line.substr(i + 1, 4), nullptr, 16));
        i += 4;
      } else if (c >= '0' && c <= '7') {
        size_t n = 0;
        while (n < 3 && line[i + n] >= '0' && line[i + n] <= '7') ++n;
        text += static_cast<char16_t>(std::stoul(line.substr(i, n), nullptr, 8));
        i += n - 1;
      } else {
        text += static_cast<char16_t>(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
      }
    }
    strings[{language, static_cast<uint16_t>(id)}] = text;
  }
  return strings;
}

class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "temp");
    fs::create_directories(root_ / "app");
    tmpdir_ =
        std::make_unique<testing_support::EnvironmentGuard>("TMPDIR", (root_ / "temp").c_str());
    saved_folder_ = fs::current_path();
    fs::current_path(root_ / "app");
    platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  }
  void TearDown() override {
    platform::SetInstallFolderForTesting("");
    fs::current_path(saved_folder_);
    tmpdir_.reset();
  }

  size_t TempFiles() const {
    size_t count = 0;
    for (auto it = fs::directory_iterator(root_ / "temp"); it != fs::directory_iterator(); ++it) {
      ++count;
    }
    return count;
  }

  testing_support::ScratchFolder scratch_;
  const fs::path root_ = scratch_.path();
  fs::path saved_folder_;
  std::unique_ptr<testing_support::EnvironmentGuard> tmpdir_;
};

struct TargetCase {
  std::string exe;
  const char* magic;
};

// A project with non-ASCII letters in its class path and main class, version information and a
// second message set, built for both targets as a windowed and as a console launcher.
TEST_F(RoundTripTest, ResourcesComeBackAsWritten) {
  for (int32_t applicationType : {1, 0}) {
    SCOPED_TRACE("ApplicationType " + std::to_string(applicationType));
    Project project;
    project.ApplicationType = applicationType;
    project.AppClass = "örg.exämple.Mäin";
    project.Classpath = "lib/grüße.jar;|lib/жук.jar";
    project.TargetExe = "app.exe";
    project.TargetExe64 = "app-x64.exe";
    project.IncludeVersion = 1;
    project.VerLang = 0x0409;
    project.FileVer = {5, 2, 9, 1};
    project.ProductName = u"Ostrel Round Trip";
    project.DefaultMessages.Language = 0x0409;
    project.MessageSets = {project.DefaultMessages};
    MessageSet german;
    german.Language = 0x0407;
    german.Texts[0] = u"Das Programm läuft bereits.";
    project.MessageSets.push_back(german);

    ASSERT_NO_THROW(project.Generate(nullptr));
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_EQ(fs::current_path(), root_ / "app");

    const std::string subsystem = applicationType != 0 ? "(Windows GUI)" : "(Windows CUI)";
    for (const TargetCase& t :
         {TargetCase{"app.exe", "010b\t(PE32)"}, TargetCase{"app-x64.exe", "020b\t(PE32+)"}}) {
      SCOPED_TRACE(t.exe);
      const std::string exe = (root_ / "app" / t.exe).string();
      ASSERT_TRUE(fs::exists(exe));
      std::string headers = CommandOutput("x86_64-w64-mingw32-objdump -p '" + exe + "'");
      EXPECT_NE(headers.find(std::string("Magic\t\t\t") + t.magic), std::string::npos);
      EXPECT_NE(headers.find(subsystem), std::string::npos);

      auto strings = StringTables(exe);
      auto at = [&strings](uint16_t language, uint16_t id) { return strings[{language, id}]; };
      // The configuration table in the neutral language, the messages in theirs.
      EXPECT_EQ(at(0, CFG_CLASSPATH), u"lib/grüße.jar;lib/жук.jar");
      EXPECT_EQ(at(0, CFG_MAIN_CLASS), U16(EncodeFolderName("örg.exämple.Mäin")));
      EXPECT_EQ(at(0, CFG_JVM_MIN_VER), u"1.2.0");
      EXPECT_EQ(at(0, CFG_SERVICE_MODE_ARG), u"-startlauncherinservicemode");
      EXPECT_EQ(at(0x0409, 4).substr(0, 40), U16(kDefaultMessageTexts[3]).substr(0, 40));
      EXPECT_EQ(at(0x0407, 1).substr(0, 27), u"Das Programm läuft bereits.");

      std::string rc = CommandOutput("x86_64-w64-mingw32-windres -i '" + exe + "' -O rc");
      for (const char* expected : {"1 DIALOG 0, 0, 304, 166\nSTYLE 0x80c800c0\nCAPTION \"Error\"\n"
                                   "FONT 8, \"MS Sans Serif\"\nBEGIN\n"
                                   "  DEFPUSHBUTTON \"OK\", 1, 134, 145, 50, 14, 0x50010001\n"
                                   "  ICON \"\", 1000, 7, 7, 0, 0, 0x50000003\n"
                                   "  CONTROL \"\", 1001, 130, 0x50008280, 45, 7, 250, 32\n"
                                   "  LTEXT \"Details:\", 65535, 7, 43, 24, 8, 0x50020000\n"
                                   "  EDITTEXT 1002, 7, 55, 290, 85, 0x50b10804\nEND",
                                   "FILEVERSION 5, 2, 9, 1",
                                   "VALUE \"ProductName\", \"Ostrel Round Trip\"", "Type: icon"}) {
        EXPECT_NE(rc.find(expected), std::string::npos) << expected << "\n" << rc;
      }
    }
  }
}

struct BrokenCase {
  const char* name;
  const char* folder;  // the toolchain folder that is damaged
  const char* file;    // the file left out of it
  int32_t kind;
  const char* payload;  // message or file name; "{install}" stands for the damaged copy
  bool firstKept;       // the 32-bit launcher exists afterwards
};

// A damaged installation fails with the exact text; the launcher built before stays, a launcher
// not built is not there, the temporary files are gone and the current folder is the caller's.
TEST_F(RoundTripTest, BrokenToolchainLeavesNoTemporaryFile) {
  const BrokenCase cases[] = {
      {"w32 without windres", "w32", "windres.exe", 3,
       "Unable to create required process: {install}w32/windres.exe", false},
      {"w32 without ld", "w32", "ld.exe", 3,
       "Unable to create required process: {install}w32/ld.exe", false},
      {"w32 resource compiler fails", "w32", "cpp.exe", 2, "app.exe", false},
      {"w64 linker fails", "w64", "libruntime.a", 2, "app-x64.exe", true},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path install = root_ / "install";
    std::error_code ignored;
    fs::remove_all(install, ignored);
    fs::remove(root_ / "app" / "app.exe", ignored);
    fs::create_directories(install / "w32");
    fs::create_directories(install / "w64");
    fs::create_symlink(fs::path(OSTREL_STAGE_DIR) / "res", install / "res");
    fs::create_symlink(fs::path(OSTREL_STAGE_DIR) / "lib", install / "lib");
    for (const char* folder : {"w32", "w64"}) {
      for (const auto& entry : fs::directory_iterator(fs::path(OSTREL_STAGE_DIR) / folder)) {
        if (std::string(folder) == c.folder && entry.path().filename() == c.file) continue;
        fs::create_symlink(entry.path(), install / folder / entry.path().filename());
      }
    }
    platform::SetInstallFolderForTesting(install.string() + "/");

    Project project;
    project.AppClass = "app.Main";
    project.TargetExe = "app.exe";
    project.TargetExe64 = "app-x64.exe";
    try {
      project.Generate(nullptr);
      ADD_FAILURE() << "the generation succeeded";
    } catch (const CppException& e) {
      ASSERT_EQ(e.kind, c.kind);
      std::string payload = c.payload;
      if (size_t at = payload.find("{install}"); at != std::string::npos) {
        payload.replace(at, 9, install.string() + "/");
      }
      if (e.kind == 3) {
        EXPECT_EQ(static_cast<const RuntimeException&>(e).message, payload);
      } else {
        // The launcher that could not be made, by its full path, and the tool's own words.
        EXPECT_EQ(static_cast<const FileWriteException&>(e).fileName,
                  (root_ / "app" / payload).string());
        EXPECT_NE(e.detail, "");
      }
    }
    EXPECT_EQ(fs::exists(root_ / "app" / "app.exe"), c.firstKept);
    EXPECT_FALSE(fs::exists(root_ / "app" / "app-x64.exe"));
    EXPECT_EQ(TempFiles(), 0u);
    EXPECT_EQ(fs::current_path(), root_ / "app");
  }
}

// A string table entry carries 65,535 UTF-16 units. Values up to that arrive whole; a longer one
// is refused by its key, with the limit, before any tool runs (the installation here has none).
// The settings are checked when they are read; this is the generator's last guard.
TEST_F(RoundTripTest, LongValuesArriveWholeOrAreRefusedBeforeAnyToolRuns) {
  // A class path of exactly the limit, and a main class whose encoded form fills it but one.
  std::string classpath;
  for (int i = 0; classpath.size() < 65535; ++i) {
    classpath += "lib/dependency-" + std::to_string(10000 + i) + ".jar;";
  }
  classpath.resize(65535);
  const std::string flat = classpath;
  const std::string mainClass = "a." + std::string(32765, 'M');
  const std::u16string message(65534, u'\u00e9');

  Project project;
  project.AppClass = mainClass;
  project.Classpath = classpath;
  project.TargetExe = "";
  project.TargetExe64 = "app-x64.exe";
  project.DefaultMessages.Language = 0x0409;
  project.DefaultMessages.Texts[3] = message;
  project.MessageSets = {project.DefaultMessages};
  // Version texts of 32,000 units together.
  project.IncludeVersion = 1;
  project.VerLang = 0x0409;
  project.Comments = std::u16string(16000, u'c');
  project.ProductName = std::u16string(16000, u'p');
  ASSERT_NO_THROW(project.Generate(nullptr));
  const std::string exe = (root_ / "app" / "app-x64.exe").string();
  auto strings = StringTables(exe);
  auto at = [&strings](uint16_t language, uint16_t id) { return strings[{language, id}]; };
  std::string rc = CommandOutput("x86_64-w64-mingw32-windres -i '" + exe + "' -O rc");
  EXPECT_NE(rc.find("VALUE \"Comments\", \"" + std::string(16000, 'c') + "\""), std::string::npos);
  EXPECT_NE(rc.find("VALUE \"ProductName\", \"" + std::string(16000, 'p') + "\""),
            std::string::npos);
  EXPECT_EQ(at(0, CFG_CLASSPATH).size(), 65535u);
  EXPECT_TRUE(at(0, CFG_CLASSPATH) == U16(flat));
  EXPECT_TRUE(at(0, CFG_MAIN_CLASS) == U16(EncodeFolderName(mainClass)));
  EXPECT_EQ(at(0x0409, 4).size(), 65535u);
  EXPECT_TRUE(at(0x0409, 4).substr(0, 65534) == message);
  EXPECT_EQ(TempFiles(), 0u);

  // The longer values of the field: a class path of 4,000 items, a main class of 40,002 bytes.
  std::string longClasspath;
  for (int i = 0; i < 4000; ++i) longClasspath += "lib/library-" + std::to_string(i) + ".jar;|";
  struct Case {
    const char* name;
    void (*set)(Project&, const std::string&);
    std::string value;
    std::string message;
  };
  const Case cases[] = {
      {"class path", [](Project& p, const std::string& v) { p.Classpath = v; }, longClasspath,
       "app.class_path: is too long for the launcher: " +
           std::to_string(Project::FlattenList(longClasspath).size()) + " bytes, at most 65535."},
      {"main class", [](Project& p, const std::string& v) { p.AppClass = v; },
       "a." + std::string(40000, 'M'),
       "app.main_class: is too long for the launcher: 40002 bytes, at most 32767."},
      {"main class one byte over", [](Project& p, const std::string& v) { p.AppClass = v; },
       std::string(32768, 'M'),
       "app.main_class: is too long for the launcher: 32768 bytes, at most 32767."},
      {"options", [](Project& p, const std::string& v) { p.JvmOptions = {v}; },
       "-Dx=" + std::string(65532, 'o'),
       "jvm.options: is too long for the launcher: 65536 bytes, at most 65535."},
      {"output file", [](Project& p, const std::string& v) { p.RedirectStdOut = v; },
       std::string(70000, 'f'),
       "output.stdout: is too long for the launcher: 70000 bytes, at most 65535."},
      {"unnamed setting", [](Project& p, const std::string& v) { p.Setting1041 = v; },
       std::string(65536, 's'),
       "reserved.setting_1041: is too long for the launcher: 65536 bytes, at most 65535."},
      {"message", [](Project& p, const std::string&) { p.MessageSets[0].Texts[3] += u'x'; }, "",
       "messages.no_java: is too long for the launcher: 65535 UTF-16 units, at most 65534."},
      {"version texts",
       [](Project& p, const std::string&) {
         p.IncludeVersion = 1;
         p.Comments = std::u16string(16000, u'c');
         p.ProductName = std::u16string(16001, u'p');
       },
       "",
       "The version information is too long for the launcher: 32001 UTF-16 units in its texts, "
       "at most 32000."},
  };
  fs::path install = root_ / "no-tools";
  fs::create_directories(install / "w32");
  fs::create_directories(install / "w64");
  fs::create_symlink(fs::path(OSTREL_STAGE_DIR) / "res", install / "res");
  platform::SetInstallFolderForTesting(install.string() + "/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project refused;
    refused.AppClass = "a.Main";
    refused.TargetExe = "app.exe";
    refused.MessageSets = {project.DefaultMessages};
    c.set(refused, c.value);
    try {
      refused.Generate(nullptr);
      ADD_FAILURE() << "the generation succeeded";
    } catch (const CppException& e) {
      ASSERT_EQ(e.kind, 3);
      EXPECT_EQ(static_cast<const RuntimeException&>(e).message, c.message);
    }
    EXPECT_FALSE(fs::exists(root_ / "app" / "app.exe"));
    EXPECT_EQ(TempFiles(), 0u);
  }
}

struct ResourceFileCase {
  int32_t manifestFileType;
  std::vector<const char*> present;  // texts the launcher's resources hold
  std::vector<const char*> absent;
};

// The installation's own resource files compile into every launcher: each manifest as resource
// type 24 and the service message table.
TEST_F(RoundTripTest, InstallationResourceFilesCompile) {
  const ResourceFileCase cases[] = {
      {0, {}, {"1 24 /* RT_MANIFEST */", "Common-Controls", "requireAdministrator"}},
      {1, {"1 24 /* RT_MANIFEST */", "Common-Controls", "dpiAware"}, {"requireAdministrator"}},
      {2, {"1 24 /* RT_MANIFEST */", "requireAdministrator"}, {"Common-Controls"}},
      {3, {"1 24 /* RT_MANIFEST */", "Common-Controls", "dpiAware", "requireAdministrator"}, {}},
  };
  for (const ResourceFileCase& c : cases) {
    SCOPED_TRACE("ManifestFileType " + std::to_string(c.manifestFileType));
    Project project;
    project.AppClass = "app.Main";
    project.ServiceName = "OstrelService";
    project.ManifestFileType = c.manifestFileType;
    project.TargetExe64 = "service.exe";
    ASSERT_NO_THROW(project.Generate(nullptr));
    std::string rc = CommandOutput("x86_64-w64-mingw32-windres -i '" +
                                   (root_ / "app" / "service.exe").string() + "' -O rc");
    EXPECT_NE(rc.find("1 11 /* RT_MESSAGETABLE */"), std::string::npos) << rc;
    EXPECT_NE(rc.find("MessageId = 0xc0000003"), std::string::npos) << rc;
    // The icon holds the four sizes of the default icon.
    size_t icons = 0;
    for (size_t at = rc.find(" 3 /* RT_ICON */"); at != std::string::npos;
         at = rc.find(" 3 /* RT_ICON */", at + 1)) {
      ++icons;
    }
    EXPECT_EQ(icons, 4u);
    for (const char* text : c.present) EXPECT_NE(rc.find(text), std::string::npos) << text;
    for (const char* text : c.absent) EXPECT_EQ(rc.find(text), std::string::npos) << text;
  }
}

}  // namespace
