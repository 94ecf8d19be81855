// The project file as a user writes it: real files in a scratch folder, read by the loader.
#include "project/project_file.h"

#include <gtest/gtest.h>

#include "input/manifest_options.h"
#include "project/project_keys.h"
#include "testing/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

// A scratch folder holding app.jar, app.ico and a project file.
class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Write("app.jar", "not read by the loader");
    scratch_.Write("app.ico", "icon");
  }
  BuildSettings Load(const std::string& text) {
    return LoadProjectFile(scratch_.Write("app.ostrel.toml", text));
  }
  ScratchFolder scratch_;
};

TEST_F(ProjectFileTest, BadFilesAreRefusedWithFileLineKeyAndReason) {
  struct Case {
    const char* text;
    const char* error;  // after the file's path
  };
  const Case cases[] = {
      {"[app]\njar = \"app.jar\"\nicn = \"app.ico\"\n", ":3: app.icn: unknown key"},
      {"[app]\njar = \"app.jar\"\n[outptu]\nconsole = true\n", ":3: outptu: unknown key"},
      {"[app]\njar = 7\n", ":2: app.jar: must be a string"},
      {"[app]\njar = \"missing.jar\"\n", ":2: app.jar: no such file or folder: "},
      {"[app]\njar = \"app.jar\"\nicon = \"none.ico\"\n", ":3: app.icon: no such file or folder: "},
      {"[output]\nconsole = true\n", ":1: app.jar: is required: name the executable JAR"},
      {"[app]\njar = \"app.jar\"\n[output]\nconsole = \"yes\"\n",
       ":4: output.console: must be true or false"},
      {"[app]\njar = \"app.jar\"\n[jvm]\nsearch_order = \"0126\"\n",
       ":4: jvm.search_order: each character must be a digit from 0 to 5"},
      {"[app]\njar = \"app.jar\"\n[jvm]\noptions = \"-Xmx2g\"\n",
       ":4: jvm.options: must be an array of strings"},
      {"[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Xmx2g\", 3]\n",
       ":4: jvm.options: must be a string"},
      {"[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Dname=a b\"]\n",
       ":4: jvm.options: an option must not hold a blank: \"-Dname=a b\""},
      {"[app]\njar = \"app.jar\"\n[jvm]\nmin_version = \"java17\"\n",
       ":4: jvm.min_version: must begin with a digit"},
      {"[app]\njar = \"app.jar\"\n[version]\nfile_version = \"1.2.3.4.5\"\n",
       ":4: version.file_version: has more than four parts"},
      {"[app]\njar = \"app.jar\"\n[version]\nproduct_version = \"1.70000\"\n",
       ":4: version.product_version: has a part above 65535"},
      {"[app]\njar = \"app.jar\"\n[version]\nfile_version = \"1..2\"\n",
       ":4: version.file_version: is not a version of one to four numbers such as \"1.2.3.4\""},
      {"[app]\njar = \"app.jar\"\n[version]\nlanguage = \"xx-YY\"\n",
       ":4: version.language: no Windows locale has this language tag"},
      {"[app]\njar = \"app.jar\"\n[messages.qq-ZZ]\nno_java = \"x\"\n",
       ":3: messages.qq-ZZ: no Windows locale has this language tag"},
      {"[app]\njar = \"app.jar\"\n[messages.de-DE]\nno_jvm = \"x\"\n",
       ":4: messages.de-DE.no_jvm: unknown message; use a number from 1 to 21 or a message name"},
      {"[app]\njar = \"app.jar\"\n[messages.de]\n22 = \"x\"\n",
       ":4: messages.de.22: unknown message; use a number from 1 to 21 or a message name"},
      {"[app]\njar = \"app.jar\"\n[messages.de]\n4 = \"x\"\n[messages.de-DE]\n4 = \"y\"\n",
       ":5: messages.de-DE: a second message set for the same language"},
      {"[app]\njar = \"app.jar\"\n[embed]\nextract_to = \"here\"\n",
       ":4: embed.extract_to: must be one of \"app-folder\", \"app-subfolder\", \"temp\""},
      {"[app]\njar = \"app.jar\"\n[embed]\njars = [\"lib\"]\n",
       ":4: embed.jars: no such file or folder: "},
      {"[app]\njar = \"app.jar\"\nsingle_instance = \"once\"\n",
       ":3: app.single_instance: must be one of \"off\", \"message\", \"front\""},
      {"[app]\njar = \"app.jar\"\n[jvm]\ndownload_page = \"http://example.com/\"\n",
       ":4: jvm.download_page: must be an https address without blanks or quotes"},
      {"[app]\njar = \"app.jar\"\n[jvm]\ndownload_page = \"https://a.example/ \\\"x\"\n",
       ":4: jvm.download_page: must be an https address without blanks or quotes"},
      {"[app]\njar = \"app.jar\"\n[output]\nstdout_mode = 1\n",
       ":4: output.stdout_mode: must be a string"},
      {"[app]\njar = \"app.jar\"\n[output]\nexe = \"bin/app.exe\"\n",
       ":4: output.exe: must be a file name without a folder"},
      {"[app]\njar = \"app.jar\"\n[output]\ndir = \"app.jar\"\n",
       ":4: output.dir: is not a folder: "},
      {"[app]\njar = \"app.jar\"\n[splash]\ntimeout = -1\n",
       ":4: splash.timeout: must be between 0 and 2147483647"},
      {"[app]\njar = \"app.jar\"\n[reserved]\nsetting_1006 = 4294967296\n",
       ":4: reserved.setting_1006: must be between -2147483648 and 2147483647"},
      {"[app]\njar = \"app.jar\"\n[windows]\nmanifest = \"mine.xml\"\n",
       ":4: windows.manifest: no such file or folder: "},
      {"[app]\njar = \"app.jar\"\n[output]\nx86 = false\n",
       ": output.x86 and output.x64 are both false: no launcher would be built"},
      {"[app]\njar = \"app.jar\"\n[service]\ndependencies = [\"Tcpip;Dnscache\"]\n",
       ":4: service.dependencies: a service name must not be empty nor hold \";\" or \"|\""},
      {"[app]\njar = \"app.jar\"\n[service]\nrestarts = 101\n",
       ":4: service.restarts: must be between -1 and 100"},
      {"[app]\njar = \"app.jar\"\n[service]\nstop_timeout = 3601\n",
       ":4: service.stop_timeout: must be between 0 and 3600"},
      {"app = \"app.jar\"\n", ":1: app: must be a table"},
      {"[app]\njar = \"app.jar\"\njar = \"app.jar\"\n", ":3: "},  // the parser's own words
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string file = scratch_.Path("app.ostrel.toml");
    try {
      Load(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ProjectFileError& error) {
      std::string text = error.what();
      EXPECT_EQ(text.rfind(file + c.error, 0), 0u) << text;
    }
  }
}

TEST_F(ProjectFileTest, MissingFileAndFolderAreRefused) {
  for (const std::string& path : {scratch_.Path("none.toml"), scratch_.path()}) {
    try {
      LoadProjectFile(path);
      ADD_FAILURE() << path;
    } catch (const ProjectFileError& error) {
      EXPECT_EQ(std::string(error.what()),
                path + ": the project file does not exist or is not a file.");
    }
  }
}

TEST_F(ProjectFileTest, PathsAreTakenFromTheFilesFolderNotTheCurrentOne) {
  scratch_.Write("sub/lib/a.jar", "a");
  std::string file = scratch_.Write(
      "sub/app.ostrel.toml",
      "[app]\njar = \"../app.jar\"\nicon = \"../app.ico\"\n[embed]\njars = [\"lib\"]\n");
  testing_support::CurrentFolderGuard elsewhere("/");

  BuildSettings settings = LoadProjectFile(file);

  EXPECT_EQ(settings.jarPath, scratch_.Path("app.jar"));
  EXPECT_EQ(settings.project.AppIcon, scratch_.Path("app.ico"));
  EXPECT_EQ(settings.project.EmbeddedJars, scratch_.Path("sub/lib"));
  EXPECT_EQ(settings.project.ProjectFile, file);
  EXPECT_EQ(settings.outputDir, scratch_.Path("sub"));
  EXPECT_EQ(TargetPath(settings, false), scratch_.Path("sub/app.exe"));
  EXPECT_EQ(TargetPath(settings, true), "");
  // A bare name that the generator resolves later lands beside the project file.
  EXPECT_EQ(settings.project.ResolvePath("stdout.log"), scratch_.Path("sub/stdout.log"));
}

TEST_F(ProjectFileTest, ManifestValuesStayUnlessOverriddenAndAddedItemsFollow) {
  Project project;
  project.AppClass = "org.example.Main";
  project.Classpath = "app.jar;|lib/a.jar";

  BuildSettings plain = Load("[app]\njar = \"app.jar\"\nadd_class_path = [\"extra.jar\"]\n");
  ApplyBuildSettings(plain, project);
  EXPECT_EQ(project.AppClass, "org.example.Main");
  EXPECT_EQ(Project::FlattenList(project.Classpath, false), "app.jar;lib/a.jar;extra.jar");

  BuildSettings overriding = Load(
      "[app]\njar = \"app.jar\"\nmain_class = \"org.example.Other\"\nclass_path = [\"x.jar\"]\n"
      "add_class_path = [\"y.jar\"]\n");
  project.AppClass = "org.example.Main";
  project.Classpath = "app.jar;|lib/a.jar";
  ApplyBuildSettings(overriding, project);
  EXPECT_EQ(project.AppClass, "org.example.Other");
  EXPECT_EQ(Project::FlattenList(project.Classpath, false), "x.jar;y.jar");
}

TEST_F(ProjectFileTest, ManifestOptionsComeFirstAndRaiseTheMinimumToNine) {
  Project project;
  project.AppClass = "Main";
  project.ManifestText =
      "Manifest-Version: 1.0\r\nAdd-Opens: java.base/java.lang java.base/java.u\r\n til\r\n"
      "Enable-Native-Access: ALL-UNNAMED\r\nLauncher-Agent-Class: org.example.Agent\r\n\r\n"
      "Name: section\r\nAdd-Exports: java.base/sun.nope\r\n";
  BuildSettings settings = Load("[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Xmx2g\"]\n");

  std::vector<std::string> notes = ApplyBuildSettings(settings, project);

  EXPECT_EQ(project.JvmOptions,
            "--add-opens=java.base/java.lang=ALL-UNNAMED|--add-opens=java.base/java.util=ALL-"
            "UNNAMED|--enable-native-access=ALL-UNNAMED|--add-modules=java.instrument|"
            "-Dostrel.launcher.agent=org.example.Agent|-Xmx2g");
  EXPECT_EQ(project.JvmMinVer, "9");
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1],
            "These options need Java 9 or later: the lowest accepted Java version is raised to 9.");
}

TEST(RaiseMinimumVersionTest, OnlyVersionsBelowNineAreRaised) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.2.0", "9"}, {"1.8.0_291", "9"},   {"", "9"},    {"8", "9"},
      {"9", "9"},     {"11.0.2", "11.0.2"}, {"17", "17"}, {"1.9", "1.9"},
  };
  for (const auto& [given, expected] : cases) {
    std::string version = given;
    RaiseMinimumVersion(version);
    EXPECT_EQ(version, expected) << given;
  }
}

TEST(MessageNumberTest, NumbersAndNamesBothName) {
  EXPECT_EQ(MessageNumber("4"), 4);
  EXPECT_EQ(MessageNumber("no_java"), 4);
  EXPECT_EQ(MessageNumber("service_only"), 21);
  EXPECT_EQ(MessageNumber("0"), 0);
  EXPECT_EQ(MessageNumber("04"), 0);
  EXPECT_EQ(MessageNumber("22"), 0);
  EXPECT_EQ(MessageNumber("No_Java"), 0);
}

TEST_F(ProjectFileTest, AResolvedFileReadsBackToTheSameSettings) {
  // Whatever --print-config prints can be saved and used as a project file.
  scratch_.Write("lib/b.jar", "b");
  BuildSettings first = Load(
      "[app]\njar = \"app.jar\"\nicon = \"app.ico\"\nsingle_instance = "
      "\"front\"\n[output]\nconsole = true\nx64 = true\n"
      "stdout_mode = \"file\"\n[jvm]\noptions = [\"-Xmx2g\"]\nsearch_order = \"104\"\n"
      "download_page = \"https://example.com/java\"\n[embed]\njars = [\"lib/b.jar\"]\nextract_to = "
      "\"app-subfolder\"\n"
      "[version]\nfile_version = \"1.2.3.4\"\ncompany_name = \"Tarnw\\u00efck \\\"Q\\\"\"\n"
      "language = \"de-DE\"\n[messages.fr-FR]\nno_java = \"Pas de Java (%s)\"\n"
      "[service]\nname = \"Svc\"\ndependencies = [\"Tcpip\", \"Dnscache\"]\nrestarts = -1\n"
      "service_only = true\nstop_class = \"org.example.Main\"\n"
      "[reserved]\nsetting_1040 = \"kept\"\n");
  Project applied;
  applied.AppClass = "Main";
  applied.Classpath = "app.jar;|";
  ApplyBuildSettings(first, applied);
  std::string written = WriteProjectKeys(first, applied, KeyStyle::Resolved);

  BuildSettings second = Load(written);
  Project again;
  again.AppClass = "Main";
  again.Classpath = "app.jar;|";
  ApplyBuildSettings(second, again);
  EXPECT_EQ(WriteProjectKeys(second, again, KeyStyle::Resolved), written);
  EXPECT_EQ(again.ApplicationType, 0);
  EXPECT_EQ(again.CompanyName, u"Tarnw\u00efck \"Q\"");
  EXPECT_EQ(again.VerLang, 0x0407u);
  EXPECT_EQ(again.IncludeVersion, 1);
  ASSERT_EQ(again.MessageSets.size(), 2u);
  EXPECT_EQ(again.MessageSets[1].Language, 0x040Cu);
  EXPECT_EQ(again.MessageSets[1].Texts[3], u"Pas de Java (%s)");
  EXPECT_EQ(again.Setting1040, "kept");
  EXPECT_EQ(again.Setting1013, "2");
  EXPECT_EQ(again.Setting1014, "https://example.com/java");
  EXPECT_EQ(again.ServiceDependency, "Tcpip;|Dnscache");
  EXPECT_EQ(again.Setting1019, "org.example.Main");
  EXPECT_EQ(again.Setting1023, -1);
  EXPECT_EQ(again.Setting1036, 1);
}

}  // namespace
