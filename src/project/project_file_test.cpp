// The project file as a user writes it: real files in a scratch folder, read by the loader.
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "input/manifest_options.h"
#include "project/project_keys.h"
#include "rule_cases.h"
#include "testing/scratch_folder.h"
#include "testing/toml_text.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::TomlString;

// A scratch folder holding app.jar, app.ico and a project file.
class ProjectFileTest : public ::testing::Test {
 protected:
  // The extra names exist on disk so that the embed cases get past the check that a path exists
  // and reach the rules on names. The file system must take a colon in a name and keep "app.jar"
  // and "APP.JAR" apart, or the case about names that differ in letter case would meet a single
  // file.
  void SetUp() override {
    scratch_.Write("app.jar", "not read by the loader");
    scratch_.Write("app.ico", "icon");
    for (const char* name : {"con.jar", "x:y.jar", "other/app.jar", "APP.JAR"}) {
      scratch_.Write(name, "PK");
    }
  }
  // Each call overwrites the same project file, so error texts in these tests begin with one known
  // path, and relative paths in the text are taken from the scratch folder. What LoadProjectFile
  // throws passes through to the test.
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
      {"[app]\njar = \"app.jar\"\n[jvm]\nmin_version = \"java17\"\n",
       ":4: jvm.min_version: must begin with a digit"},
      // What the launcher takes for no version stops it at every start (exit code 202).
      {"[app]\njar = \"app.jar\"\n[jvm]\nmin_version = \"1..8\"\n",
       ":4: jvm.min_version: is not a version: numbers separated by single \".\" or \"_\""},
      {"[app]\njar = \"app.jar\"\n[jvm]\nmin_version = \"17.\"\n",
       ":4: jvm.min_version: is not a version: "},
      {"[app]\njar = \"app.jar\"\n[jvm]\nmin_version = \"1.8.0_\"\n",
       ":4: jvm.min_version: is not a version: "},
      // Names the launcher refuses to extract, and the same JAR twice.
      {"[app]\njar = \"app.jar\"\n[embed]\njars = [\"con.jar\"]\n",
       ":4: embed.jars: SCRATCH/con.jar: the launcher cannot extract a file named \"con.jar\": it "
       "is "
       "a Windows device name"},
      {"[app]\njar = \"app.jar\"\n[embed]\njars = [\"x:y.jar\"]\n",
       ":4: embed.jars: SCRATCH/x:y.jar: the launcher cannot extract a file named \"x:y.jar\": it "
       "holds a character Windows file names cannot hold"},
      {"[app]\njar = \"app.jar\"\n[embed]\njars = [\"app.jar\", \"./app.jar\"]\n",
       ":4: embed.jars: SCRATCH/app.jar: is named twice"},
      {"[app]\njar = \"app.jar\"\n[embed]\njars = [\"other/app.jar\", \"APP.JAR\"]\n",
       ":4: embed.jars: SCRATCH/APP.JAR: has the same name as SCRATCH/other/app.jar (letter case "
       "aside), and the launcher extracts both into one folder"},
      // ";" separates the launcher's class-path items: an item holding one would be cut in two.
      {"[app]\njar = \"app.jar\"\nclass_path = [\"a.jar\", \"b;c.jar\"]\n",
       ":3: app.class_path: an item must not hold \";\", which separates the launcher's class-path "
       "items: \"b;c.jar\""},
      {"[app]\njar = \"app.jar\"\nadd_class_path = [\"lib/*;x\"]\n",
       ":3: app.add_class_path: an item must not hold \";\""},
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
    // All cases share the checks below, so the trace is what tells a reader of the test log which
    // text failed.
    SCOPED_TRACE(c.text);
    std::string file = scratch_.Path("app.ostrel.toml");
    std::string error = c.error;
    // The scratch folder is not known when the table is compiled, so the 7 letters of SCRATCH are
    // replaced here. It is a loop because the case of two JARs with the same name holds two such
    // paths.
    for (size_t at; (at = error.find("SCRATCH")) != std::string::npos;) {
      error.replace(at, 7, scratch_.path());
    }
    try {
      Load(c.text);
      // Reached when Load returns, which means a bad file was taken. An exception of another type
      // is not caught and ends the whole test, leaving the remaining cases unrun.
      ADD_FAILURE() << "accepted";
    } catch (const ProjectFileError& failure) {
      std::string text = failure.what();
      // rfind with start position 0 can match at the very beginning alone, so a result of 0 means
      // "starts with". This lets a case end at "no such file or folder: " without spelling out the
      // full path that follows.
      EXPECT_EQ(text.rfind(file + error, 0), 0u) << text;
    }
  }
}

// The launcher's own cases: a file whose name the launcher would refuse to extract at every start
// is refused when the project is read, naming the key and the file; one it takes is accepted.
TEST_F(ProjectFileTest, EmbeddedFilesAreRefusedWhereTheLauncherRefusesTheirNames) {
  // The cases come from a table that states for each name whether the launcher extracts it; the
  // loader must give the same answer.
  for (const rule_cases::EmbeddedName& c : rule_cases::EmbeddedNames()) {
    // PrintToString escapes control characters, so a failure message stays readable for names that
    // hold them.
    const std::string shown = ::testing::PrintToString(c.name);
    // Names no file can have here: the launcher's unit tests hold them.
    if (c.name.empty() || c.name == "." || c.name == ".." ||
        c.name.find('/') != std::string::npos || c.name.size() > 255) {
      continue;
    }
    // The file has to exist before the load: otherwise the loader would refuse the path as missing
    // and the rule on names would never be asked.
    std::string path = scratch_.Write("names/" + c.name, "PK");
    std::string text =
        "[app]\njar = \"app.jar\"\n[embed]\njars = [" + TomlString("names/" + c.name) + "]\n";
    try {
      BuildSettings settings = Load(text);
      EXPECT_TRUE(c.extracted) << shown << " was accepted";
      // A list of one item holds no "|" separator, so the stored text is exactly the full path.
      EXPECT_EQ(settings.project.EmbeddedJars, path) << shown;
    } catch (const ProjectFileError& failure) {
      EXPECT_FALSE(c.extracted) << shown << ": " << failure.what();
      // A control character is refused in every path, and "|" separates the items of the
      // project's list of files: both are refused before the launcher's own rules are asked.
      auto control = std::find_if(c.name.begin(), c.name.end(), [](char ch) {
        return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
      });
      // Four hexadecimal digits and the terminator need 5 of the 8 bytes. The text stays empty
      // when the name holds no control character.
      char code[8] = "";
      if (control != c.name.end()) {
        // The cast keeps the byte between 0 and 255 before it is printed; a tab, for example,
        // gives "0009". The first control character of the name is the one expected in the
        // message.
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned char>(*control));
      }
      // The order of these choices follows the loader's: control characters are refused when the
      // text is read, "|" by the rule for one item, and the launcher's rules come last, on the
      // finished list. A name with both a tab and a "|" is therefore expected to fail for the tab.
      std::string reason =
          control != c.name.end() ? std::string("must not hold the control character U+") + code
          : c.name.find('|') != std::string::npos
              ? "a path holding \"|\" cannot be embedded"
              : path + ": the launcher cannot extract a file named \"" + c.name + "\": ";
      EXPECT_EQ(std::string(failure.what())
                    .rfind(scratch_.Path("app.ostrel.toml") + ":4: embed.jars: " + reason, 0),
                0u)
          << failure.what();
    }
    std::filesystem::remove(path);
  }
}

TEST_F(ProjectFileTest, FilesTheLauncherWouldExtractAsOneAreRefused) {
  // Each case is a set of names with the index of the one that must be refused; npos marks a set
  // that must be accepted as a whole.
  for (const rule_cases::EmbeddedNameSet& c : rule_cases::EmbeddedNameSets()) {
    const std::string shown = ::testing::PrintToString(c.names);
    std::string list;
    std::vector<std::string> paths;
    for (size_t i = 0; i < c.names.size(); ++i) {
      // A numbered folder for each file lets two equal names exist side by side, as "set/0/a.jar"
      // and "set/1/a.jar" would. The launcher unpacks them into one folder, which is where they
      // would collide.
      std::string name = "set/" + std::to_string(i) + "/" + c.names[i];
      paths.push_back(scratch_.Write(name, "PK"));
      list += (i > 0 ? ", " : "") + TomlString(name);
    }
    try {
      Load("[app]\njar = \"app.jar\"\n[embed]\njars = [" + list + "]\n");
      EXPECT_EQ(c.refused, std::string::npos) << shown << " was accepted";
    } catch (const ProjectFileError& failure) {
      // ASSERT rather than EXPECT, because the next check uses c.refused as an index into paths
      // and npos would reach far outside it.
      ASSERT_NE(c.refused, std::string::npos) << shown << ": " << failure.what();
      EXPECT_NE(std::string(failure.what()).find(": embed.jars: " + paths[c.refused] + ": "),
                std::string::npos)
          << failure.what();
    }
    // The next set uses the same numbered folders, so this one's files are removed first.
    std::filesystem::remove_all(scratch_.Path("set"));
  }
}

// The lowest Java version is taken where the launcher takes it, and only in the form the project
// file documents (digits, "." and "_"), so never where the launcher refuses it.
TEST_F(ProjectFileTest, MinimumVersionsAreTakenOnlyWhereTheLauncherTakesThem) {
  for (const rule_cases::MinimumVersion& c : rule_cases::MinimumVersions()) {
    // This checks the shared table itself: whatever the build takes, the launcher must take too.
    // The reverse is allowed, so a case may be good for the launcher and still be refused by the
    // stricter project file.
    EXPECT_TRUE(c.launcher || !c.build)
        << "the build would take what the launcher refuses: \"" << c.value << '"';
    std::string text =
        "[app]\njar = \"app.jar\"\n[jvm]\nmin_version = " + TomlString(c.value) + "\n";
    try {
      // The value must be stored exactly as written, not brought into another form. When Load
      // throws, neither this check nor the next one runs, and the handler judges the case.
      EXPECT_EQ(Load(text).project.JvmMinVer, c.value);
      EXPECT_TRUE(c.build) << '"' << c.value << "\" was accepted";
    } catch (const ProjectFileError& failure) {
      EXPECT_FALSE(c.build) << '"' << c.value << "\": " << failure.what();
      // Several rules can refuse a version, each with its own words, so the check asks just for
      // the line and the key.
      EXPECT_NE(std::string(failure.what()).find(":4: jvm.min_version: "), std::string::npos)
          << failure.what();
    }
  }
}

TEST_F(ProjectFileTest, DownloadPagesAreTakenWhereTheLauncherTakesThem) {
  for (const rule_cases::DownloadPage& c : rule_cases::DownloadPages()) {
    try {
      // Acceptance alone is compared here; the wording of the refusal is covered by the table of
      // bad files above.
      Load("[app]\njar = \"app.jar\"\n[jvm]\ndownload_page = " + TomlString(c.url) + "\n");
      EXPECT_TRUE(c.accepted) << c.url << " was accepted";
    } catch (const ProjectFileError& failure) {
      EXPECT_FALSE(c.accepted) << c.url << ": " << failure.what();
    }
  }
}

// An option holding blanks, "|" or quotes is one option, and comes back from the settings whole.
TEST_F(ProjectFileTest, OptionsHoldingBarsAndBlanksStayWhole) {
  // The values cover what could split or change an option: "|" separates items in other lists of
  // the project, a blank separates options on a command line, and quotes are used to protect
  // blanks.
  const std::vector<std::string> options = {"-Dhttp.nonProxyHosts=localhost|127.0.0.1",
                                            "-Dtitle=My App", "\"quoted\"", "-Xmx1g"};
  std::string list;
  for (const std::string& option : options) list += (list.empty() ? "" : ", ") + TomlString(option);
  BuildSettings settings =
      Load("[app]\njar = \"app.jar\"\nclass_path = [\"a|b.jar\", \"c d.jar\"]\n[jvm]\noptions = [" +
           list + "]\n");
  // The settings keep a vector with one entry per option, so nothing has been joined or quoted at
  // this stage.
  EXPECT_EQ(settings.project.JvmOptions, options);
  Project project;
  project.AppClass = "Main";
  ApplyBuildSettings(settings, project);
  EXPECT_EQ(Project::FlattenList(project.Classpath), "a|b.jar;c d.jar");
  // The launcher gets a single line: an option holding a blank is put in quotes as a whole, and a
  // quote inside an option is doubled. So "quoted" with its own quotes becomes three quotes, the
  // word, and three quotes.
  EXPECT_EQ(
      Project::TranslateJvmOptions(project.JvmOptions),
      "-Dhttp.nonProxyHosts=localhost|127.0.0.1 \"-Dtitle=My App\" \"\"\"quoted\"\"\" -Xmx1g");
  // Written back as a project file, the lists read back the same.
  std::string written = WriteProjectKeys(settings, project, KeyStyle::Resolved);
  // Load replaces the project file with the text just written, so this second project is built
  // from the written form alone.
  Project again;
  again.AppClass = "Main";
  ApplyBuildSettings(Load(written), again);
  EXPECT_EQ(again.JvmOptions, project.JvmOptions);
  EXPECT_EQ(again.Classpath, project.Classpath);
}

TEST_F(ProjectFileTest, MissingFileAndFolderAreRefused) {
  // The second path is the scratch folder itself: a folder in place of the project file gives the
  // same error as no file at all.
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
  // The project file sits one folder below the JAR and the icon, so "../app.jar" is right from its
  // own folder and wrong from elsewhere.
  std::string file = scratch_.Write(
      "sub/app.ostrel.toml",
      "[app]\njar = \"../app.jar\"\nicon = \"../app.ico\"\n[embed]\njars = [\"lib\"]\n");
  // From here to the end of the test the current folder is the root. A loader that resolved
  // against the current folder would look for the JAR outside the scratch folder and fail.
  testing_support::CurrentFolderGuard elsewhere("/");

  BuildSettings settings = LoadProjectFile(file);

  EXPECT_EQ(settings.jarPath, scratch_.Path("app.jar"));
  EXPECT_EQ(settings.project.AppIcon, scratch_.Path("app.ico"));
  // An embedded folder stays a folder in the settings; it is not replaced by the JARs found in it.
  EXPECT_EQ(settings.project.EmbeddedJars, scratch_.Path("sub/lib"));
  EXPECT_EQ(settings.project.ProjectFile, file);
  EXPECT_EQ(settings.outputDir, scratch_.Path("sub"));
  // With no output.dir and no output.exe, the folder is the project file's and the name is the
  // JAR's with ".exe". The JAR's own folder, one level up, plays no part.
  EXPECT_EQ(TargetPath(settings, false), scratch_.Path("sub/app.exe"));
  EXPECT_EQ(TargetPath(settings, true), "");
  // A bare name that the generator resolves later lands beside the project file.
  EXPECT_EQ(settings.project.ResolvePath("stdout.log"), scratch_.Path("sub/stdout.log"));
}

TEST_F(ProjectFileTest, ManifestValuesStayUnlessOverriddenAndAddedItemsFollow) {
  Project project;
  project.AppClass = "org.example.Main";
  // In this text form "|" separates the items, and each item but the last also ends with the ";"
  // that the launcher's class path needs. FlattenList removes the bars.
  project.Classpath = "app.jar;|lib/a.jar";

  BuildSettings plain = Load("[app]\njar = \"app.jar\"\nadd_class_path = [\"extra.jar\"]\n");
  ApplyBuildSettings(plain, project);
  EXPECT_EQ(project.AppClass, "org.example.Main");
  EXPECT_EQ(Project::FlattenList(project.Classpath), "app.jar;lib/a.jar;extra.jar");

  BuildSettings overriding = Load(
      "[app]\njar = \"app.jar\"\nmain_class = \"org.example.Other\"\nclass_path = [\"x.jar\"]\n"
      "add_class_path = [\"y.jar\"]\n");
  // The first ApplyBuildSettings changed both fields, so the manifest's values are put back as if
  // the JAR had just been read again.
  project.AppClass = "org.example.Main";
  project.Classpath = "app.jar;|lib/a.jar";
  ApplyBuildSettings(overriding, project);
  EXPECT_EQ(project.AppClass, "org.example.Other");
  EXPECT_EQ(Project::FlattenList(project.Classpath), "x.jar;y.jar");
}

// The manifest's options stay out of the project's own; the launcher gives each only to the
// runtimes that honour it, so the lowest version stays as the project sets it.
TEST_F(ProjectFileTest, ManifestOptionsAreNotedAndLeaveTheMinimumAlone) {
  Project project;
  project.AppClass = "Main";
  // The manifest covers two rules of its format: a line that begins with a blank continues the one
  // before, so "java.u" and "til" join to java.util, and the Add-Exports in the named section
  // after the blank line must not turn into an option.
  project.Manifest = ParseManifest(
      "Manifest-Version: 1.0\r\nAdd-Opens: java.base/java.lang java.base/java.u\r\n til\r\n"
      "Enable-Native-Access: ALL-UNNAMED\r\nLauncher-Agent-Class: org.example.Agent\r\n\r\n"
      "Name: section\r\nAdd-Exports: java.base/sun.nope\r\n");
  BuildSettings settings =
      Load("[app]\njar = \"app.jar\"\n[jvm]\noptions = [\"-Xmx2g\"]\nmin_version = \"1.8\"\n");

  std::vector<std::string> notes = ApplyBuildSettings(settings, project);

  // The manifest's options show up in the returned note, not in the project's own list, and 1.8
  // stays the minimum although options marked 9 and 22 are present.
  EXPECT_EQ(project.JvmOptions, std::vector<std::string>{"-Xmx2g"});
  EXPECT_EQ(project.JvmMinVer, "1.8");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0],
            "The JAR's manifest adds the JVM options --add-opens=java.base/java.lang=ALL-UNNAMED "
            "--add-opens=java.base/java.util=ALL-UNNAMED --enable-native-access=ALL-UNNAMED "
            "--add-modules=java.instrument -Dostrel.launcher.agent=org.example.Agent, each given "
            "only to a Java version that honours it, as java -jar does.");
  // The list for the launcher puts a number in braces before each option, 9 or 22 here, which the
  // note for the user leaves out.
  EXPECT_EQ(Project::ManifestJvmOptions(project.Manifest.options),
            "{9}--add-opens=java.base/java.lang=ALL-UNNAMED "
            "{9}--add-opens=java.base/java.util=ALL-UNNAMED "
            "{22}--enable-native-access=ALL-UNNAMED {9}--add-modules=java.instrument "
            "{9}-Dostrel.launcher.agent=org.example.Agent");
}

TEST(MessageNumberTest, NumbersAndNamesBothName) {
  EXPECT_EQ(MessageNumber("4"), 4);
  EXPECT_EQ(MessageNumber("no_java"), 4);
  EXPECT_EQ(MessageNumber("service_only"), 21);
  EXPECT_EQ(MessageNumber("0"), 0);
  // A number counts only in its plain form, without a leading zero, and names are matched with
  // their letter case, as the last check shows.
  EXPECT_EQ(MessageNumber("04"), 0);
  EXPECT_EQ(MessageNumber("22"), 0);
  EXPECT_EQ(MessageNumber("No_Java"), 0);
}

TEST_F(ProjectFileTest, AResolvedFileReadsBackToTheSameSettings) {
  // Whatever --print-config prints can be saved and used as a project file.
  scratch_.Write("lib/b.jar", "b");
  // The settings touch most sections, with values that are easy to lose on the way: letters beyond
  // ASCII, quotes, a negative number, lists and a message set.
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
  // Written from the settings together with the applied project, so the main class and class path
  // in the text come from the project.
  std::string written = WriteProjectKeys(first, applied, KeyStyle::Resolved);

  BuildSettings second = Load(written);
  Project again;
  again.AppClass = "Main";
  again.Classpath = "app.jar;|";
  ApplyBuildSettings(second, again);
  // Comparing the two written texts covers all keys at once; the checks after it make sure the
  // shared result is also the right one and not the same mistake twice.
  EXPECT_EQ(WriteProjectKeys(second, again, KeyStyle::Resolved), written);
  EXPECT_EQ(again.ApplicationType, 0);
  EXPECT_EQ(again.CompanyName, u"Tarnw\u00efck \"Q\"");
  EXPECT_EQ(again.VerLang, 0x0407u);
  // The file sets no version.include, yet the block is included, because setting another version
  // value asks for it.
  EXPECT_EQ(again.IncludeVersion, 1);
  ASSERT_EQ(again.MessageSets.size(), 2u);
  EXPECT_EQ(again.MessageSets[1].Language, 0x040Cu);
  // no_java is message 4 and the texts count from 0, so it sits at index 3. Set 0 holds the
  // default messages, which makes the French set number 1.
  EXPECT_EQ(again.MessageSets[1].Texts[3], u"Pas de Java (%s)");
  EXPECT_EQ(again.Setting1040, "kept");
  // "front" is the third word of its list, so its position, 2, is stored as text.
  EXPECT_EQ(again.Setting1013, "2");
  EXPECT_EQ(again.Setting1014, "https://example.com/java");
  EXPECT_EQ(again.ServiceDependency, "Tcpip;|Dnscache");
  EXPECT_EQ(again.Setting1019, "org.example.Main");
  EXPECT_EQ(again.Setting1023, -1);
  EXPECT_EQ(again.Setting1036, 1);
}

}  // namespace
