#include "script/script.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"
#include "testing/scratch_folder.h"
#include "testing/shell.h"

namespace {

using testing_support::CurrentFolderGuard;
using testing_support::EnvironmentGuard;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;

struct RecordingConsole : LineConsole {
  void AddLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

std::u16string U16(const char* text) {
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

const char kDialog[] =
    "1 DIALOG DISCARDABLE 0,0,304,166\n"
    "STYLE 0x80L | 0x80000000L | 0x00C00000L | 0x00080000L\n"
    "CAPTION \"Error\"\n"
    "FONT 8, \"MS Sans Serif\"\n"
    "BEGIN\n"
    "DEFPUSHBUTTON \"OK\",1,134,145,50,14\n"
    "ICON \"\",1000,7,7,32,32\n"
    "LTEXT \"\",1001,45,7,250,32,0x00000000L | 0x00000080L | 0x00000200L | 0x00008000L\n"
    "LTEXT \"Details:\",-1,7,43,24,8\n"
    "EDITTEXT 1002,7,55,290,85,0x0004L | 0x0800L | 0x00100000L | 0x00200000L\n"
    "END\n";

// "app.Main" mixed with the folder key "Tarnwick#Ostrel!" byte by byte.
const char kEncodedAppMain[] = "351102403A080A05";

// A message table in the given language, each text given as ASCII.
std::string MessageTable(const char* language, const std::vector<std::string>& texts) {
  std::string table = std::string("LANGUAGE ") + language + "\nSTRINGTABLE DISCARDABLE\nBEGIN\n";
  for (size_t i = 0; i < texts.size(); ++i) {
    table += std::to_string(i + 1) + " \"" + texts[i] + "\\000\"\n";
  }
  return table + "END\n";
}

// The resources of a compiled resource file (.res), by type and name id; every resource here uses
// numbered types and names. Layout of each: data size, header size, type, name, data version,
// flags, language, version, characteristics, then the data, each part padded to four bytes.
std::map<std::pair<int, int>, std::string> ResourcesById(const std::string& res) {
  std::map<std::pair<int, int>, std::string> resources;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = v << 8 | static_cast<uint8_t>(res[at + static_cast<size_t>(i)]);
    return v;
  };
  auto u16 = [&](size_t at) {
    return static_cast<int>(static_cast<uint8_t>(res[at]) | static_cast<uint8_t>(res[at + 1]) << 8);
  };
  size_t at = 0;
  while (at + 8 <= res.size()) {
    uint32_t dataSize = u32(at);
    uint32_t headerSize = u32(at + 4);
    // Numbered type and name: 0xFFFF and the number each.
    if (u16(at + 8) == 0xFFFF && u16(at + 12) == 0xFFFF && dataSize > 0) {
      resources[{u16(at + 10), u16(at + 14)}] = res.substr(at + headerSize, dataSize);
    }
    at += headerSize + ((dataSize + 3) & ~3u);
  }
  return resources;
}

std::vector<std::string> DefaultTexts() {
  return std::vector<std::string>(kDefaultMessageTexts.begin(), kDefaultMessageTexts.end());
}

class ScriptTest : public ::testing::Test {
 protected:
  ScriptTest() {
    install_ = scratch_.MakeFolder("inst") + "/";
    scratch_.Write("inst/res/icon.ico", "icon");
    platform::SetInstallFolderForTesting(install_);
    // The project as a generation run leaves it: reset, then filled from the JAR.
    project_.Reset();
    project_.VerLang = 0x0409;
    project_.DefaultMessages.Language = 0x0409;
    project_.MessageSets.assign(1, project_.DefaultMessages);
    project_.Classpath = "a.jar;|b.jar;";
    project_.AppClass = "app.Main";
  }
  ~ScriptTest() override { platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR); }

  // The pieces of the launcher runtime the last script called for.
  LauncherPieces pieces_;

  // The script WriteScript writes into a new workspace, which holds the files the script names.
  std::string Script(ConsoleInterface* console, std::string* workspace = nullptr) {
    std::string folder = scratch_.MakeFolder("workspace-" + std::to_string(++scripts_)) + "/";
    std::string path = folder + "launcher.rc";
    std::FILE* file = std::fopen(path.c_str(), "w");
    EXPECT_NE(file, nullptr);
    pieces_ = project_.WriteScript(file, console, folder);
    std::fclose(file);
    if (workspace != nullptr) *workspace = folder;
    return ReadWholeFile(path);
  }

  std::string DefaultConfig(const std::string& classpath = "a.jar;b.jar;") const {
    return "STRINGTABLE DISCARDABLE\n"
           "BEGIN\n"
           "1001 \"1.2.0\"\n"
           "1002 \"<null>\"\n"
           "1003 \"<null>\"\n"
           "1004 \"" +
           classpath +
           "\"\n"
           "1005 \"012345\"\n"
           "1006 \"0\"\n"
           "1007 \"2\"\n"
           "1008 \"-install\"\n"
           "1009 \"-uninstall\"\n"
           "1010 \"-startlauncherinservicemode\"\n"
           "1011 \"<null>\"\n"
           "1012 \"" +
           std::string(kEncodedAppMain) +
           "\"\n"
           "1013 \"<null>\"\n"
           "1014 \"<null>\"\n"
           "1015 \"0\"\n"
           "1016 \"0\"\n"
           "1017 \"<null>\"\n"
           "1018 \"<null>\"\n"
           "1019 \"<null>\"\n"
           "1020 \"<null>\"\n"
           "1021 \"0\"\n"
           "1022 \"0\"\n"
           "1023 \"0\"\n"
           "1024 \"<null>\"\n"
           "1025 \"2\"\n"
           "1026 \"2\"\n"
           "1027 \"stdout.log\"\n"
           "1028 \"stderr.log\"\n"
           "1042 \"0\"\n"
           "1043 \"0\"\n"
           "1029 \"0\"\n"
           "1030 \"Loading application...\"\n"
           "1031 \"1\"\n"
           "1032 \"5\"\n"
           "1033 \"3\"\n"
           "1034 \"0\"\n"
           "1035 \"<null>\"\n"
           "1036 \"0\"\n"
           "1037 \"0\"\n"
           "1038 \"<null>\"\n"
           "1039 \"1\"\n"
           "1040 \"<null>\"\n"
           "1041 \"<null>\"\n"
           "1044 \"1\"\n"
           "END\n";
  }

  ScratchFolder scratch_;
  std::string install_;
  Project project_;
  int scripts_ = 0;
};

TEST_F(ScriptTest, AtDefaultsHoldsIconStyleDialogConfigurationAndOneMessageTable) {
  RecordingConsole console;
  std::string expected =
      "LANGUAGE 0,0\n"
      "1 ICON \"icon.ico\"\n"
      "1 24 \"style.xml\"\n" +
      std::string(kDialog) + DefaultConfig() + MessageTable("9,1", DefaultTexts());
  std::string workspace;
  EXPECT_EQ(Script(&console, &workspace), expected);
  // The script names the installation's icon by its copy in the workspace.
  EXPECT_EQ(ReadWholeFile(workspace + "icon.ico"), "icon");
  // The installation's own icon is used without a progress line.
  EXPECT_TRUE(console.lines.empty());
  EXPECT_EQ(Script(nullptr), expected);
}

TEST_F(ScriptTest, EveryOptionalResourceInItsPlace) {
  CurrentFolderGuard here(scratch_.path());
  std::string icon = scratch_.Write("art/app.ico", "app icon");
  std::string manifest = scratch_.Write("app.manifest", "<xml/>");
  scratch_.Write("splash.bmp", "BM");
  scratch_.Write("lib/a.jar", "jar");
  project_.AppIcon = icon;
  project_.ManifestFileType = 4;
  project_.ManifestFile = manifest;
  project_.SplashScreenBitmap = "splash.bmp";  // bare: named by its full path
  project_.EmbeddedJars = "lib/a.jar";
  project_.ExtractJarsLocal = 1;
  project_.ServiceName = "svc";
  project_.IncludeVersion = 1;
  project_.FileVer = {2, 3, 4, 5};
  project_.ProductVer = {6, 7, 8, 9};
  project_.CompanyName = U16("Tarnwick");
  project_.InternalName = U16("in");
  project_.LegalCopyright = U16("(c)");
  project_.Comments = U16("q\"\\");
  // Message texts of two languages: German with its own text 4, English with none of its own.
  for (size_t i = 0; i < MessageSet::kCount; ++i) {
    project_.DefaultMessages.Texts[i] = U16(("m" + std::to_string(i + 1)).c_str());
  }
  MessageSet german;
  german.Language = 0x0407;
  german.Texts[3] = U16("Kein Java");
  MessageSet english;
  english.Language = 0x00010409;  // a sort order above the language id is ignored
  project_.MessageSets = {german, english};

  RecordingConsole console;
  std::string workspace;
  std::string script = Script(&console, &workspace);
  // Every file the script names is a copy in the workspace, under a name of the generator's.
  EXPECT_EQ(ReadWholeFile(workspace + "icon.ico"), "app icon");
  EXPECT_EQ(ReadWholeFile(workspace + "manifest.xml"), "<xml/>");
  EXPECT_EQ(ReadWholeFile(workspace + "splash.bmp"), "BM");
  EXPECT_TRUE(std::filesystem::exists(workspace + "jars.bin"));
  EXPECT_EQ(pieces_, (LauncherPieces{.splash = true, .service = true, .embeddedJars = true}));

  std::vector<std::string> defaults;
  for (int i = 1; i <= 21; ++i) defaults.push_back("m" + std::to_string(i));
  std::vector<std::string> germanTexts = defaults;
  germanTexts[3] = "Kein Java";
  std::string config = DefaultConfig();
  config.replace(config.find("1017 \"<null>\""), 13, "1017 \"svc\"");
  config.replace(config.find("1007 \"2\""), 8, "1007 \"1\"");
  std::string expected =
      "LANGUAGE 0,0\n"
      "1 ICON \"icon.ico\"\n"
      "1 24 \"manifest.xml\"\n"
      "1 BITMAP DISCARDABLE \"splash.bmp\"\n"
      "1 RCDATA \"jars.bin\"\n"
      "1 MESSAGETABLE \"messages.bin\"\n" +
      std::string(kDialog) + config +
      "LANGUAGE 9,1\n"
      "1 VERSIONINFO\n"
      "FILEVERSION 2,3,4,5\n"
      "PRODUCTVERSION 6,7,8,9\n"
      "FILEFLAGSMASK 0x3FL\n"
      "FILEFLAGS 0x0L\n"
      "FILEOS 0x40004L\n"
      "FILETYPE 0x1L\n"
      "FILESUBTYPE 0x0L\n"
      "BEGIN\n"
      "BLOCK \"StringFileInfo\"\n"
      "BEGIN\n"
      "BLOCK \"040904E4\"\n"
      "BEGIN\n"
      "VALUE \"CompanyName\", \"Tarnwick\"\n"
      "VALUE \"InternalName\", \"in\"\n"
      "VALUE \"LegalCopyright\", \"(c)\"\n"
      "VALUE \"Comments\", \"q\"\"\\\\\"\n"
      "END\n"
      "END\n"
      "BLOCK \"VarFileInfo\"\n"
      "BEGIN\n"
      "VALUE \"Translation\", 0x0409, 0x04E4\n"
      "END\n"
      "END\n" +
      MessageTable("7,1", germanTexts) + MessageTable("9,1", defaults);
  EXPECT_EQ(script, expected);

  std::vector<std::string> lines = {
      "Processing icon ...",
      "Processing custom manifest file ...",
      "Processing splash screen ...",
      "Attaching lib/a.jar ...",
      "Note: Embedded JAR files will be extracted to <APP FOLDER>\\ostrel-<hash of the "
      "launcher's path>-<hash of that path and these files> on the target machine.",
      "Adding version information ...",
  };
  EXPECT_EQ(console.lines, lines);

  // Without a console the script is the same.
  EXPECT_EQ(Script(nullptr), expected);
}

TEST_F(ScriptTest, ManifestTypesAndTheExtractionNote) {
  CurrentFolderGuard here(scratch_.path());
  scratch_.Write("a.jar", "jar");
  struct Case {
    int manifestType;
    int extract;
    const char* manifestLine;  // empty: no manifest resource
    std::string note;
  };
  // Named by the launcher at its start: it hashes its own path, which only it knows.
  const std::string folder =
      "ostrel-<hash of the launcher's path>-<hash of that path and these files>";
  const Case cases[] = {
      {0, 0, "", "<APP FOLDER>"},
      {2, 2, "admin.xml", "<TEMP FOLDER>\\" + folder},
      {3, 1, "combine.xml", "<APP FOLDER>\\" + folder},
      {5, 2, "", "<TEMP FOLDER>\\" + folder},
  };
  for (const Case& c : cases) {
    project_.ManifestFileType = c.manifestType;
    project_.ExtractJarsLocal = c.extract;
    project_.EmbeddedJars = "a.jar";
    RecordingConsole console;
    std::string script = Script(&console);
    std::string manifest =
        *c.manifestLine == '\0' ? std::string() : "1 24 \"" + std::string(c.manifestLine) + "\"\n";
    std::string head =
        "LANGUAGE 0,0\n1 ICON \"icon.ico\"\n" + manifest + "1 RCDATA \"jars.bin\"\n" + kDialog;
    EXPECT_EQ(script.substr(0, head.size()), head) << c.manifestType;
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[1], "Note: Embedded JAR files will be extracted to " + c.note +
                                    " on the target machine.");
  }
}

TEST_F(ScriptTest, NoArchiveWrittenMeansNoResourceAndNoNote) {
  CurrentFolderGuard here(scratch_.path());
  scratch_.MakeFolder("nothing-to-pack");
  project_.EmbeddedJars = "nothing-to-pack";
  RecordingConsole console;
  std::string workspace;
  std::string script = Script(&console, &workspace);
  EXPECT_EQ(script.find("RCDATA"), std::string::npos);
  EXPECT_TRUE(console.lines.empty());
  EXPECT_FALSE(std::filesystem::exists(workspace + "jars.bin"));
  EXPECT_EQ(pieces_, LauncherPieces{});
}

// The launcher links a piece of its runtime only for what its table and resources hold.
TEST_F(ScriptTest, CallsForThePiecesItsSettingsReach) {
  struct PiecesCase {
    const char* name;
    void (*set)(Project&);
    LauncherPieces pieces;
  };
  const PiecesCase cases[] = {
      {"defaults", [](Project&) {}, {}},
      {"service", [](Project& p) { p.ServiceName = "svc"; }, {.service = true}},
      {"second start shows message 1",
       [](Project& p) { p.Setting1013 = "1"; },
       {.singleInstance = true}},
      {"second start brings the first to the front",
       [](Project& p) { p.Setting1013 = "2"; },
       {.singleInstance = true}},
      {"second start runs again", [](Project& p) { p.Setting1013 = "0"; }, {}},
      {"splash settings without an image",
       [](Project& p) {
         p.SplashScreenTitle = "Starting";
         p.SplashScreenTimeout = 9;
       },
       {}},
  };
  for (const PiecesCase& c : cases) {
    SCOPED_TRACE(c.name);
    project_.Reset();
    project_.AppClass = "app.Main";
    c.set(project_);
    Script(nullptr);
    EXPECT_EQ(pieces_, c.pieces);
  }
}

TEST_F(ScriptTest, ValuesAreEscapedAndListsFlattened) {
  project_.RedirectStdOut = "logs\\out.log";
  project_.SplashScreenTitle = "Say \"hi\"";
  project_.Setting1011 = "tab\tend\\";
  project_.Setting1006 = -5;
  project_.JvmOptions = {"-Xmx64m", "-Dname=a b"};
  project_.ServiceDependency = "one;|two;";
  project_.JvmMinVer = "";
  std::string script = Script(nullptr);
  for (const char* line : {
           "1001 \"<null>\"\n",
           // One option holding a blank: quoted, so that the launcher reads it whole.
           "1003 \"-Xmx64m \"\"-Dname=a b\"\"\"\n",
           "1006 \"-5\"\n",
           "1011 \"tab\\011end\\\\\"\n",
           "1024 \"one;two;\"\n",
           "1027 \"logs\\\\out.log\"\n",
           "1030 \"Say \"\"hi\"\"\"\n",
       }) {
    EXPECT_NE(script.find(line), std::string::npos) << line;
  }
}

TEST(RcString, QuotesDoublesAndEscapesControlsOnly) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"C:\\dir\\", "\"C:\\\\dir\\\\\""},
      {"a\"b", "\"a\"\"b\""},
      {"x\nEND\n77 RCDATA", "\"x\\012END\\01277 RCDATA\""},
      {std::string("\r\t\0\x01\x1f\x7f", 6), "\"\\015\\011\\000\\001\\037\\177\""},
      // Letters beyond ASCII are UTF-8 as they are; the compiler reads the script as UTF-8.
      {"100%s \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xC2\x85",
       "\"100%s \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xC2\x85\""},
  };
  for (const Case& c : cases) EXPECT_EQ(RcString(c.text), c.quoted) << c.text;
  // No code page holds text that is no UTF-8 whole: it is never written.
  for (const char* bad :
       {"M\xFCller", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80", "a\xE4\xB8"}) {
    EXPECT_THROW(RcString(bad), RuntimeException) << bad;
  }
}

TEST(EncodeFolderName, MixesWithTheKeyAndPassesEvery17thByte) {
  // Expected texts worked out by hand: each byte exclusive-or "Tarnwick#Ostrel!" and its zero.
  struct Case {
    std::string name;
    std::string encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"app.Main", "351102403A080A05"},
      {"com.example.Maxx", "370E1F40121102065323165A3F041459"},        // 16 bytes
      {"com.example.MainX", "370E1F40121102065323165A3F04054F58"},     // 17th byte as is
      {"com.example.MainXY", "370E1F40121102065323165A3F04054F580D"},  // 18 bytes
      {"app.Ma\xC3\xAFn", "351102403A08A0C44D"},                       // bytes above 127
      {"com.example.MainXYcom.example.MainXY",                         // 34th byte as is
       "370E1F40121102065323165A3F04054F580D021D03590C1B0A4E3F1F115C280D486E0C38"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeFolderName(c.name), c.encoded) << c.name;
  // Names of any length are encoded in full.
  EXPECT_EQ(EncodeFolderName(std::string(300, 'x')).size(), 600u);
}

TEST(VersionInfo, UsesTheLow16BitsOfTheLanguageEverywhere) {
  struct Case {
    uint32_t verLang;
    const char* language;
    const char* block;
    const char* translation;
  };
  const Case cases[] = {
      {0x0409, "LANGUAGE 9,1\n", "BLOCK \"040904E4\"\n", "0x0409, 0x04E4\n"},
      {0x00010409, "LANGUAGE 9,1\n", "BLOCK \"040904E4\"\n", "0x0409, 0x04E4\n"},
      {0x0407, "LANGUAGE 7,1\n", "BLOCK \"040704E4\"\n", "0x0407, 0x04E4\n"},
      {0x0804, "LANGUAGE 4,2\n", "BLOCK \"080403A8\"\n", "0x0804, 0x03A8\n"},
      // A language without an ANSI code page (Hindi) is described as Unicode, 1200.
      {0x0439, "LANGUAGE 57,1\n", "BLOCK \"043904B0\"\n", "0x0439, 0x04B0\n"},
  };
  for (const Case& c : cases) {
    Project project;
    project.IncludeVersion = 1;
    project.VerLang = c.verLang;
    std::FILE* file = std::tmpfile();
    RecordingConsole console;
    project.WriteVersionInfo(file, &console);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    EXPECT_EQ(text.rfind(c.language, 0), 0u) << text;
    // All nine texts empty: the language block is there, with no value line in it.
    EXPECT_NE(text.find(std::string(c.block) + "BEGIN\nEND\nEND\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("VALUE \"Translation\", ") + c.translation), std::string::npos)
        << text;
    EXPECT_EQ(console.lines, std::vector<std::string>{"Adding version information ..."});
  }
}

TEST(MessageEntry, EndsWithAZeroAndWritesTheScriptsStringForm) {
  std::FILE* file = std::tmpfile();
  WriteMessageEntry(file, 4, u"\"\\%s\n\u00e9\u4e2d\U0001F600");
  WriteMessageEntry(file, 5, u"");
  WriteVersionValue(file, "Comments", u"");
  std::rewind(file);
  char buffer[256] = {};
  size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, got),
            "4 \"\"\"\\\\%s\\012\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\\000\"\n"
            "5 \"\\000\"\n");
  // A lone surrogate has no UTF-8 form: it is refused, never written as something else.
  std::FILE* other = std::tmpfile();
  EXPECT_THROW(WriteMessageEntry(other, 4,
                                 u"a\xD800"
                                 u"b"),
               RuntimeException);
  std::fclose(other);
}

// The default set goes in the system's language; a set the project names for that language
// takes its place, so the launcher never holds two tables of one language.
TEST_F(ScriptTest, ASetInTheSystemsLanguageReplacesTheDefaultTable) {
  MessageSet own;
  own.Language = 0x0409;
  own.Texts[0] = U16("Already");
  project_.MessageSets.push_back(own);
  std::vector<std::string> texts = DefaultTexts();
  texts[0] = "Already";
  std::string script = Script(nullptr);
  EXPECT_TRUE(script.ends_with(kDialog + DefaultConfig() + MessageTable("9,1", texts))) << script;
}

TEST_F(ScriptTest, NoMessageSetsMeansNoMessageTable) {
  project_.MessageSets.clear();
  std::string script = Script(nullptr);
  EXPECT_TRUE(script.ends_with(kDialog + DefaultConfig())) << script;
}

// Every failure of a generation leaves the temporary folder as it found it.
class GenerateTest : public ScriptTest {
 protected:
  GenerateTest() : tmp_(scratch_.MakeFolder("tmp")), tmpdir_("TMPDIR", tmp_.c_str()) {}

  // Runs Generate and returns the failure's file name ("" when it succeeded).
  std::string Failure(int expectedKind) {
    try {
      project_.Generate(&console_);
    } catch (const CppException& e) {
      EXPECT_EQ(e.kind, expectedKind);
      if (e.kind == 1) return static_cast<const FileReadException&>(e).fileName;
      if (e.kind == 2) return static_cast<const FileWriteException&>(e).fileName;
      return "kind " + std::to_string(e.kind);
    }
    return std::string();
  }

  std::string tmp_;
  EnvironmentGuard tmpdir_;
  RecordingConsole console_;
};

TEST_F(GenerateTest, NoTemporaryFileSurvivesAnyFailure) {
  CurrentFolderGuard here(scratch_.path());
  scratch_.Write("a.jar", "jar");
  scratch_.MakeFolder("100%.jar");
  struct Case {
    const char* what;
    void (*set)(Project&);
    int kind;
    std::string fileName;
  };
  const Case cases[] = {
      {"missing icon", [](Project& p) { p.AppIcon = "./none.ico"; }, 1, scratch_.Path("none.ico")},
      {"missing splash", [](Project& p) { p.SplashScreenBitmap = "none.bmp"; }, 1,
       scratch_.Path("none.bmp")},
      {"missing manifest",
       [](Project& p) {
         p.ManifestFileType = 4;
         p.ManifestFile = "none.xml";
       },
       1, scratch_.Path("none.xml")},
      {"missing archive entry", [](Project& p) { p.EmbeddedJars = "a.jar|none.jar"; }, 1,
       "none.jar"},
      {"unreadable archive entry", [](Project& p) { p.EmbeddedJars = "a.jar|100%.jar"; }, 0,
       "kind 0"},
      {"icon is a folder", [](Project& p) { p.AppIcon = "100%.jar"; }, 1,
       scratch_.Path("100%.jar")},
  };
  for (const Case& c : cases) {
    project_.Reset();
    project_.TargetExe = "app.exe";
    c.set(project_);
    EXPECT_EQ(Failure(c.kind), c.fileName) << c.what;
    EXPECT_EQ(scratch_.List("tmp"), std::vector<std::string>{}) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("app.exe")));

  // The installation's icon is missing: the run names it.
  std::filesystem::remove(install_ + "res/icon.ico");
  project_.Reset();
  EXPECT_EQ(Failure(1), install_ + "res/icon.ico");
  EXPECT_EQ(scratch_.List("tmp"), std::vector<std::string>{});
}

TEST_F(GenerateTest, NothingToBuildStillCleansUp) {
  CurrentFolderGuard here(scratch_.path());
  scratch_.Write("a.jar", "jar");
  project_.EmbeddedJars = "a.jar";
  EXPECT_EQ(Failure(-1), "");
  EXPECT_EQ(scratch_.List("tmp"), std::vector<std::string>{});
  ASSERT_FALSE(console_.lines.empty());
  EXPECT_EQ(console_.lines[0], "Generating executable ...");
  for (const std::string& line : console_.lines) {
    EXPECT_EQ(line.find("Korvane executable generated"), std::string::npos);
  }
}

// Runs the real tools of the staged installation.
TEST_F(GenerateTest, ATargetFolderThatCannotBeWrittenNamesTheTarget) {
  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  CurrentFolderGuard here(scratch_.path());
  scratch_.Write("a.jar", "jar");
  scratch_.Write("plain-file", "");
  project_.EmbeddedJars = "a.jar";
  project_.TargetExe = "plain-file/app.exe";
  EXPECT_EQ(Failure(2), scratch_.Path("plain-file/app.exe"));
  EXPECT_EQ(scratch_.List("tmp"), std::vector<std::string>{});
  EXPECT_EQ(platform::CurrentFolder(), scratch_.path());
}

// Every optional resource through the real resource compiler and linker of the staged
// installation: what the launcher carries is byte for byte the files the project named, also
// from a folder whose name a shell, a resource script or an ANSI code page would misread.
TEST_F(GenerateTest, EveryOptionalResourceReachesTheLauncherUnchanged) {
  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  CurrentFolderGuard here(scratch_.path());
  std::string manifest =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";
  // A bitmap of one pixel: file header, info header, one padded row.
  const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                               0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0, 0, 0, 0,
                               0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 1,  2, 3, 0};
  std::string bitmap(reinterpret_cast<const char*>(bmp), sizeof bmp);
  const std::string icon = ReadWholeFile(std::string(OSTREL_STAGE_DIR) + "res/icon.ico");
  for (const std::string folder :
       {"plain", "-x $(false) `false` %PATH% \"q\" 'a' \\ \xD0\x9F\xD1\x80\xD0\xB8 \xC3\xBC"}) {
    SCOPED_TRACE(folder);
    scratch_.Write(folder + "/app.manifest", manifest);
    scratch_.Write(folder + "/art/splash.bmp", bitmap);
    scratch_.Write(folder + "/art/app.ico", icon);
    // The archive's own rules for the names it packs are another matter: plain names here.
    scratch_.Write("lib/a.jar", "first");
    scratch_.Write("lib/deeper/b.zip", "");
    project_.Reset();
    project_.AppIcon = folder + "/art/app.ico";
    project_.ManifestFileType = 4;
    project_.ManifestFile = folder + "/app.manifest";
    project_.SplashScreenBitmap = folder + "/art/splash.bmp";
    project_.EmbeddedJars = "lib/a.jar|lib/deeper";
    project_.ServiceName = "svc";
    project_.TargetExe64 = folder + "/app-x64.exe";
    ASSERT_EQ(Failure(-1), "");
    EXPECT_EQ(scratch_.List("tmp"), std::vector<std::string>{});

    std::string res = scratch_.Path("app.res");
    std::string command = "x86_64-w64-mingw32-windres -i " +
                          testing_support::ShellQuote(scratch_.Path(folder + "/app-x64.exe")) +
                          " -O res -o '" + res + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto resources = ResourcesById(ReadWholeFile(res));
    auto resource = [&](int type) { return resources[std::make_pair(type, 1)]; };
    const int kBitmap = 2, kRcData = 10, kMessageTable = 11, kIconGroup = 14, kManifest = 24;
    EXPECT_EQ(resource(kManifest), manifest);
    EXPECT_EQ(resource(kBitmap), bitmap.substr(14));  // stored without its file header
    EXPECT_EQ(resource(kMessageTable),
              ReadWholeFile(std::string(OSTREL_STAGE_DIR) + "res/messages.bin"));
    EXPECT_FALSE(resource(kIconGroup).empty());
    // The archive: a count of two, "\a.jar" as listed, then "\b.zip" found by the folder scan.
    std::string archive = resource(kRcData);
    ASSERT_EQ(archive.size(), 4u + (7 + 8 + 4 + 5) + (7 + 8 + 4));
    EXPECT_EQ(archive.substr(0, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(archive.substr(4, 7), std::string("\\a.jar\0", 7));
    EXPECT_EQ(archive.substr(19, 9), std::string("\x05\0\0\0first", 9));
    EXPECT_EQ(archive.substr(28, 7), std::string("\\b.zip\0", 7));
    EXPECT_EQ(archive.substr(43), std::string(4, '\0'));
  }
}

// A script cut short (here by a file size limit, as a full disk would) is never compiled: the
// failure names the script, and nothing is left behind.
TEST_F(GenerateTest, AScriptThatCannotBeWrittenInFullNamesTheScript) {
  project_.TargetExe = "app.exe";
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string name = Failure(2);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(name.rfind(tmp_ + "/", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 3), ".rc") << name;
  EXPECT_EQ(scratch_.List("tmp"), std::vector<std::string>{});
}

TEST_F(GenerateTest, AnUnwritableTemporaryFolderIsNamed) {
  EnvironmentGuard missing("TMPDIR", scratch_.Path("no/such/folder").c_str());
  EXPECT_EQ(Failure(2), scratch_.Path("no/such/folder"));
}

}  // namespace
