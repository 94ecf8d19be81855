#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/paths.h"
#include "project/failure.h"
#include "project/project.h"
#include "testing/scratch_folder.h"
#include "testing/test_jars.h"

namespace {

using namespace std::string_literals;
using testing_support::EnvironmentGuard;
using testing_support::MakeJdkJar;
using testing_support::MakeZipJar;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;

// Every test reads its settings from a private folder and runs the staged extractor.
class ManifestReader : public ::testing::Test {
 protected:
  ManifestReader() : xdg_("XDG_CONFIG_HOME", config_.path().c_str()) {
    platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
  }

  // Names a trace file in the settings and fills it with text an earlier run left.
  std::string ConfigureTrace() {
    std::string trace = jars_.Path("trace.txt");
    config_.Write("Tarnwick/Korvane.conf", "[General]\nTraceFile=" + trace + "\n");
    jars_.Write("trace.txt", "left over from an earlier run\n");
    return trace;
  }

  static std::string Extractor() { return std::string(OSTREL_STAGE_DIR) + "w32/unzip.exe"; }

  // The text of the RuntimeException that reading the JAR raises; the project stays reset.
  static std::string RuntimeFailureText(const std::string& jar) {
    Project project;
    std::string text = "no failure";
    try {
      project.ReadJarManifest(jar);
    } catch (const CppException& failure) {
      text = failure.kind == 3 ? static_cast<const RuntimeException&>(failure).message
                               : "kind " + std::to_string(failure.kind);
    }
    EXPECT_EQ(project.AppClass, "") << jar;
    return text;
  }

  ScratchFolder config_;
  EnvironmentGuard xdg_;
  ScratchFolder jars_;
};

struct ManifestCase {
  const char* name;
  std::string manifest;
  bool executable;
  std::string appClass;
  std::string classpath;
};

TEST_F(ManifestReader, ReadsMainClassAndClassPathFromTheManifestBytes) {
  const ManifestCase cases[] = {
      {"CR LF",
       "Manifest-Version: 1.0\r\nMain-Class: a.Main\r\nClass-Path: lib/a.jar b.jar\r\n\r\n", true,
       "a.Main", "app.jar;|lib/a.jar;|b.jar"},
      {"LF", "Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path: lib/a.jar b.jar\n\n", true,
       "a.Main", "app.jar;|lib/a.jar;|b.jar"},
      {"CR", "Manifest-Version: 1.0\rMain-Class: a.Main\rClass-Path: lib/a.jar b.jar\r\r", true,
       "a.Main", "app.jar;|lib/a.jar;|b.jar"},
      {"no final line end", "Manifest-Version: 1.0\nMain-Class: a.Main", true, "a.Main",
       "app.jar;|"},
      {"lower case", "manifest-version: 1.0\nmain-class: a.Main\nclass-path: x.jar\n", true,
       "a.Main", "app.jar;|x.jar"},
      {"no blank after the colon", "Manifest-Version: 1.0\nMain-Class:a.Main\n", false, "",
       "app.jar;|"},
      {"blanks kept", "Manifest-Version: 1.0\nMain-Class:  a.Main \t\n", true, " a.Main \t",
       "app.jar;|"},
      {"no version", "Main-Class: a.Main\nClass-Path: x.jar\n", false, "a.Main", "app.jar;|x.jar"},
      {"empty main class", "Manifest-Version: 1.0\nMain-Class: \n", false, "", "app.jar;|"},
      {"empty manifest", "", false, "", "app.jar;|"},
      {"later main class wins",
       "Manifest-Version: 1.0\nMain-Class: a.First\nMain-Class: a.Second\n", true, "a.Second",
       "app.jar;|"},
      // Only the main section counts, as for `java -jar`: it ends at the first empty line.
      {"per-entry section replaces nothing",
       "Manifest-Version: 1.0\nMain-Class: a.First\n\nName: x/\nMain-Class: a.Second\n"
       "Class-Path: x.jar\n",
       true, "a.First", "app.jar;|"},
      {"main class only in a per-entry section",
       "Manifest-Version: 1.0\r\n\r\nName: a/Main.class\r\nMain-Class: a.Main\r\n", false, "",
       "app.jar;|"},
      {"version only in a per-entry section", "Main-Class: a.Main\n\nManifest-Version: 1.0\n",
       false, "a.Main", "app.jar;|"},
      {"blanks in class path", "Manifest-Version: 1.0\nMain-Class: M\nClass-Path:  a.jar  b.jar \n",
       true, "M", "app.jar;|;|a.jar;|;|b.jar;|"},
      {"tabs stay in class path", "Manifest-Version: 1.0\nMain-Class: M\nClass-Path: a\tb.jar\n",
       true, "M", "app.jar;|a\tb.jar"},
      // Continuation lines join the line before them, without their one leading blank.
      {"wrapped values",
       "Manifest-Version: 1.0\r\nMain-Class: com.example.very\r\n .long.Main\r\nClass-Path: "
       "lib/a.jar li\r\n b/b.jar\r\n  c.jar\r\n",
       true, "com.example.very.long.Main", "app.jar;|lib/a.jar;|lib/b.jar;|c.jar"},
      {"continuation of an unrelated header",
       "Manifest-Version: 1.0\nX-Note: Main-Class: \n wrong.Main\nMain-Class: right.Main\n", true,
       "right.Main", "app.jar;|"},
      {"continuation after an empty line matches nothing",
       "Manifest-Version: 1.0\nMain-Class: a.Main\n\n Main-Class: b.Other\n", true, "a.Main",
       "app.jar;|"},
      // A zero byte outside the values read changes nothing (`java -jar` ignores that header).
      {"zero byte in another header",
       "Manifest-Version: 1.0\nMain-Class: a.Main\n\0Class-Path: x.jar\nX-A: \0\n"s, true, "a.Main",
       "app.jar;|"},
      {"non-ASCII and percent signs",
       "Manifest-Version: 1.0\nMain-Class: \xC3\xA9t\xC3\xA9.Main%s\nClass-Path: lib/\xC3\xA4.jar "
       "100%d.jar\n",
       true, "\xC3\xA9t\xC3\xA9.Main%s", "app.jar;|lib/\xC3\xA4.jar;|100%d.jar"},
  };
  for (const ManifestCase& c : cases) {
    std::string jar = MakeZipJar(jars_, std::string("case/app.jar"), &c.manifest);
    Project project;
    EXPECT_EQ(project.ReadJarManifest(jar), c.executable) << c.name;
    EXPECT_EQ(project.AppClass, c.appClass) << c.name;
    EXPECT_EQ(project.Classpath, c.classpath) << c.name;
    std::filesystem::remove(jar);
  }
}

// `java -jar` takes such a value whole and fails on it; the reader says so instead of cutting the
// value at the zero byte.
TEST_F(ManifestReader, RefusesAZeroByteInsideAValueItReads) {
  struct Case {
    std::string manifest;
    const char* header;
  };
  const Case cases[] = {
      {"Manifest-Version: 1.0\nMain-Class: a.Ma\0in\n"s, "Main-Class"},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\0\n"s, "Main-Class"},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path: a.jar \0b.jar\n"s, "Class-Path"},
      {"Manifest-Version: 1.0\r\nMain-Class: a.Ma\r\n i\0n\r\n"s, "Main-Class"},
  };
  for (const Case& c : cases) {
    std::string jar = MakeZipJar(jars_, "zero/app.jar", &c.manifest);
    EXPECT_EQ(RuntimeFailureText(jar), std::string("The ") + c.header +
                                           " value in the manifest of " + jar +
                                           " holds a zero byte.");
    std::filesystem::remove(jar);
  }
}

// A manifest is UTF-8 text. A value the build reads that is not would reach the launcher cut at
// its first bad byte (the resource compiler reads the script as UTF-8), so it is refused, naming
// the header; a value the build does not read is left alone.
TEST_F(ManifestReader, RefusesAValueItReadsThatIsNotUtf8OrCannotBeCarried) {
  struct Case {
    std::string manifest;
    std::string refusal;  // after "The "; empty when the manifest is read
  };
  const Case cases[] = {
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path: lib/M\xfcller.jar lib/b.jar\n",
       "Class-Path value in the manifest of JAR is not UTF-8 text, as a manifest must be (byte "
       "0xFC at offset 5 of the value)."},
      {"Manifest-Version: 1.0\nMain-Class: d\xe9mo.Main\n",
       "Main-Class value in the manifest of JAR is not UTF-8 text, as a manifest must be (byte "
       "0xE9 "
       "at offset 1 of the value)."},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nAdd-Opens: java.base/java.lang \xc0\xaf\n",
       "Add-Opens value in the manifest of JAR is not UTF-8 text, as a manifest must be (byte 0xC0 "
       "at offset 20 of the value)."},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nadd-exports: \xed\xa0\x80/x\n",
       "Add-Exports value in the manifest of JAR is not UTF-8 text, as a manifest must be (byte "
       "0xED at offset 0 of the value)."},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nLauncher-Agent-Class: a.\xff\n",
       "Launcher-Agent-Class value in the manifest of JAR is not UTF-8 text, as a manifest must be "
       "(byte 0xFF at offset 2 of the value)."},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nSplashScreen-Image: s\xe4.png\n",
       "SplashScreen-Image value in the manifest of JAR is not UTF-8 text, as a manifest must be "
       "(byte 0xE4 at offset 1 of the value)."},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nEnable-Native-Access: ALL-UNNAMED\xe2\x82\n",
       "Enable-Native-Access value in the manifest of JAR is not UTF-8 text, as a manifest must be "
       "(byte 0xE2 at offset 11 of the value)."},
      // Cut by a continuation line, the value is still read whole before it is checked.
      {"Manifest-Version: 1.0\r\nMain-Class: a.Main\r\nClass-Path: lib/a.jar lib/\xc3\r\n \xa4.jar "
       "x\xa4.jar\r\n",
       "Class-Path value in the manifest of JAR is not UTF-8 text, as a manifest must be (byte "
       "0xA4 "
       "at offset 22 of the value)."},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path: a.jar lib/b;c.jar d.jar\n",
       "Class-Path value in the manifest of JAR holds the item \"lib/b;c.jar\", but \";\" "
       "separates "
       "the launcher's class-path items."},
      // Headers the build does not read, and the sections after the main one, may hold any bytes.
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nBuilt-By: M\xfcller\n\nName: x\nClass-Path: "
       "\xff\n",
       ""},
      {"Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path-Extra: \xff\n", ""},
  };
  for (const Case& c : cases) {
    std::string jar = MakeZipJar(jars_, "bytes/app.jar", &c.manifest);
    std::string expected = c.refusal.empty() ? "no failure" : "The " + c.refusal;
    if (size_t at = expected.find("JAR"); at != std::string::npos) expected.replace(at, 3, jar);
    Project project;
    std::string text = "no failure";
    try {
      project.ReadJarManifest(jar);
    } catch (const InputRefused& failure) {
      text = failure.message;
    }
    EXPECT_EQ(text, expected) << c.manifest;
    std::filesystem::remove(jar);
  }
}

// A "|" inside a class-path item, or a blank in the JAR's name, belongs to its item.
TEST_F(ManifestReader, KeepsClassPathItemsWhole) {
  const std::string manifest =
      "Manifest-Version: 1.0\nMain-Class: a.Main\nClass-Path: a|b.jar \"q.jar lib/c.jar\n";
  std::string jar = MakeZipJar(jars_, "whole/my app.jar", &manifest);
  Project project;
  ASSERT_TRUE(project.ReadJarManifest(jar));
  EXPECT_EQ(Project::FlattenList(project.Classpath), "my app.jar;a|b.jar;\"q.jar;lib/c.jar");
  std::filesystem::remove(jar);

  // ";" in the JAR's own name would cut the first item in two.
  jar = MakeZipJar(jars_, "whole/x;y.jar", &manifest);
  std::string text = "no failure";
  try {
    project.ReadJarManifest(jar);
  } catch (const InputRefused& failure) {
    text = failure.message;
  }
  EXPECT_EQ(text, "The name of " + jar +
                      " holds \";\", which separates the launcher's class-path items: rename the "
                      "JAR.");
}

// A JAR with a launch script before its archive (`#!/bin/sh ... exec java -jar "$0"`) runs with
// `java -jar`; the extractor warns about the extra bytes and exits 1, but prints the manifest.
TEST_F(ManifestReader, ReadsAJarBehindALaunchScript) {
  std::string plain = MakeJdkJar(jars_, "plain.jar", "Main-Class: a.Main\nClass-Path: lib.jar\n");
  std::string prefixed =
      jars_.Write("run me.jar", "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n" + ReadWholeFile(plain));
  Project project;
  EXPECT_TRUE(project.ReadJarManifest(prefixed));
  EXPECT_EQ(project.AppClass, "a.Main");
  EXPECT_EQ(project.Classpath, "run me.jar;|lib.jar");

  // The same warning without a manifest printed: the JAR stays unreadable.
  std::string noManifest = MakeZipJar(jars_, "plain.zip", nullptr, {{"a.txt", "a\n"}});
  std::string prefixedZip =
      jars_.Write("script.jar", "#!/bin/sh\nexit 0\n" + ReadWholeFile(noManifest));
  try {
    project.ReadJarManifest(prefixedZip);
    ADD_FAILURE() << "no failure";
  } catch (const CppException& failure) {
    ASSERT_EQ(failure.kind, 1);
    EXPECT_EQ(static_cast<const FileReadException&>(failure).fileName, prefixedZip);
  }
}

// A manifest that inflates far beyond any real one is refused after the first 16 MiB, and the
// extractor is not waited for: the reader neither holds nor reads the rest.
TEST_F(ManifestReader, RefusesAManifestLargerThanTheLimit) {
  std::string folder = jars_.MakeFolder("bomb/META-INF");
  std::string manifest = folder + "/MANIFEST.MF";
  // 64 MiB of one repeated line packs into about 64 KiB.
  ASSERT_EQ(testing_support::Shell("{ echo 'Manifest-Version: 1.0'; echo 'Main-Class: a.Main'; "
                                   "yes 'X-Padding: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' "
                                   "| head -c 67108864; } > " +
                                   testing_support::ShellQuote(manifest) + " && cd " +
                                   testing_support::ShellQuote(jars_.Path("bomb")) +
                                   " && zip -q -9 -r ../bomb.jar META-INF && rm -r META-INF"),
            0);
  std::string jar = jars_.Path("bomb.jar");
  EXPECT_EQ(RuntimeFailureText(jar),
            "The manifest of " + jar + " is larger than 16777216 bytes; it is not read.");
}

// The extractor is part of the installation; without it the message names the missing tool,
// not the JAR.
TEST_F(ManifestReader, NamesAMissingExtractor) {
  std::string jar = MakeJdkJar(jars_, "app.jar", "Main-Class: a.Main\n");
  ScratchFolder install;
  install.MakeFolder("w32");
  platform::SetInstallFolderForTesting(install.path() + "/");
  EXPECT_EQ(RuntimeFailureText(jar),
            "Unable to create required process: " + install.path() + "/w32/unzip.exe");
  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
}

TEST_F(ManifestReader, ReadsLongValuesTheJdkWrapsOntoSeveralLines) {
  std::string mainClass = "org.example";
  while (mainClass.size() < 160) mainClass += ".deeply.nested.package";
  mainClass += ".Main";
  std::string classPath;
  std::string expectedItems;
  for (int i = 0; i < 14; ++i) {
    std::string item = "lib/dependency-number-" + std::to_string(i) + "-1.2.3.jar";
    classPath += (i ? " " : "") + item;
    expectedItems += ";|" + item;
  }
  std::string jar = MakeJdkJar(jars_, "long.jar",
                               "Main-Class: " + mainClass + "\nClass-Path: " + classPath + "\n");
  // The JDK wrapped both values: the manifest holds continuation lines.
  std::string raw = jars_.Path("raw.txt");
  ASSERT_EQ(testing_support::Shell("unzip -p " + testing_support::ShellQuote(jar) +
                                   " META-INF/MANIFEST.MF > " + testing_support::ShellQuote(raw)),
            0);
  ASSERT_NE(ReadWholeFile(raw).find("\r\n "), std::string::npos);

  Project project;
  EXPECT_TRUE(project.ReadJarManifest(jar));
  EXPECT_EQ(project.AppClass, mainClass);
  EXPECT_EQ(project.Classpath, "long.jar" + expectedItems);
}

// One reading of the main section gives all the build takes from it: values the JDK wrapped
// joined, names in any case, nothing from a later section.
TEST_F(ManifestReader, ReadsEveryValueTheBuildTakesFromTheMainSection) {
  std::string agent = "org.example." + std::string(90, 'a') + ".Agent";
  std::string jar = MakeJdkJar(jars_, "all.jar",
                               "Main-Class: a.Main\nclass-path: lib/x.jar\n"
                               "ADD-OPENS: java.base/java.lang java.base/java.util\n"
                               "Launcher-Agent-Class: " +
                                   agent +
                                   "\nsplashscreen-image: images/splash.png\n"
                                   "Enable-Native-Access: ALL-UNNAMED\n\nName: a/\n"
                                   "Add-Exports: java.base/sun.nope\nSplashScreen-Image: no.png\n");
  Project project;
  EXPECT_TRUE(project.ReadJarManifest(jar));
  EXPECT_EQ(project.AppClass, "a.Main");
  EXPECT_EQ(project.Classpath, "all.jar;|lib/x.jar");
  const ManifestValues& read = project.Manifest;
  EXPECT_EQ(read.options.addOpens,
            (std::vector<std::string>{"java.base/java.lang", "java.base/java.util"}));
  EXPECT_TRUE(read.options.addExports.empty());
  EXPECT_TRUE(read.options.enableNativeAccess);
  EXPECT_EQ(read.options.agentClass, agent);
  EXPECT_EQ(read.splashImage, "images/splash.png");
}

TEST_F(ManifestReader, ReadsAJarMadeByTheJdkWithoutMainClassAsNotExecutable) {
  std::string jar = MakeJdkJar(jars_, "library.jar", "Class-Path: a.jar\n");
  Project project;
  project.AppClass = "left.Over";
  EXPECT_FALSE(project.ReadJarManifest(jar));
  EXPECT_EQ(project.AppClass, "");
  EXPECT_EQ(project.Classpath, "library.jar;|a.jar");
}

TEST_F(ManifestReader, ReadsHugeManifests) {
  std::string manifest = "Manifest-Version: 1.0\r\n";
  std::string padding(60, 'x');
  for (int i = 0; manifest.size() < 3 * 1024 * 1024; ++i) {
    manifest += "X-Padding-" + std::to_string(i) + ": " + padding + "\r\n";
  }
  std::string classPath;
  std::string expected = "huge.jar;|";
  for (int i = 0; i < 5000; ++i) {
    std::string item = "lib/l" + std::to_string(i) + ".jar";
    classPath += (i ? " " : "") + item;
    expected += (i ? ";|" : "") + item;
  }
  // Wrapped at 72 bytes as the JAR format wants it.
  std::string header = "Class-Path: " + classPath;
  manifest += header.substr(0, 72) + "\r\n";
  for (size_t at = 72; at < header.size(); at += 71)
    manifest += " " + header.substr(at, 71) + "\r\n";
  manifest += "Main-Class: big.Main\r\n\r\n";

  std::string jar = MakeZipJar(jars_, "huge.jar", &manifest);
  Project project;
  EXPECT_TRUE(project.ReadJarManifest(jar));
  EXPECT_EQ(project.AppClass, "big.Main");
  EXPECT_EQ(project.Classpath, expected);
}

TEST_F(ManifestReader, ReportsEveryUnreadableJarAsAFileReadFailure) {
  std::string good = MakeJdkJar(jars_, "good.jar", "Main-Class: a.Main\n");
  std::string whole = ReadWholeFile(good);
  struct Case {
    const char* name;
    std::string path;
    const char* extractorSays;  // part of the extractor's output; null: refused before it runs
  };
  // A named pipe would keep the extractor waiting for a writer forever.
  std::string pipe = jars_.Path("pipe.jar");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const Case cases[] = {
      {"not a zip", jars_.Write("text.jar", "This is plain text, not an archive.\n"),
       "End-of-central-directory signature not found"},
      {"truncated", jars_.Write("truncated.jar", whole.substr(0, whole.size() / 2)),
       "End-of-central-directory signature not found"},
      {"no manifest", MakeZipJar(jars_, "plain.zip", nullptr, {{"a.txt", "a\n"}}),
       "filename not matched:  META-INF/MANIFEST.MF"},
      {"empty file", jars_.Write("empty.jar", ""), "End-of-central-directory signature"},
      {"folder", jars_.MakeFolder("folder.jar"), nullptr},
      {"missing", jars_.Path("missing.jar"), nullptr},
      {"named pipe", pipe, nullptr},
  };
  std::string trace = ConfigureTrace();
  for (const Case& c : cases) {
    Project project;
    project.AppClass = "left.Over";
    try {
      project.ReadJarManifest(c.path);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const CppException& failure) {
      ASSERT_EQ(failure.kind, 1) << c.name;
      EXPECT_EQ(static_cast<const FileReadException&>(failure).fileName, c.path) << c.name;
      EXPECT_EQ(failure.location, nullptr);
      EXPECT_EQ(failure.line, 0);
    }
    // The project stays reset.
    EXPECT_EQ(project.AppClass, "") << c.name;
    EXPECT_EQ(project.Classpath, "") << c.name;
    if (c.extractorSays == nullptr) {
      EXPECT_EQ(ReadWholeFile(trace).find(c.path), std::string::npos) << c.name;
      continue;
    }
    // The trace holds the command and what the extractor said.
    std::string prefix =
        "cmd: [" + Extractor() + "] -o -p \"" + c.path + "\" META-INF/MANIFEST.MF\nout: ";
    std::string written = ReadWholeFile(trace);
    EXPECT_EQ(written.rfind(prefix, 0), 0u) << c.name << ": " << written;
    EXPECT_NE(written.find(c.extractorSays, prefix.size()), std::string::npos)
        << c.name << ": " << written;
    EXPECT_EQ(written.back(), '\n');
  }
}

TEST_F(ManifestReader, ReportsAJarWithoutReadPermission) {
  std::string jar = MakeJdkJar(jars_, "locked.jar", "Main-Class: a.Main\n");
  chmod(jars_.path().c_str(), 0755);
  chmod(jar.c_str(), 0);
  // Root reads every file: the reading then happens in a child process that has given up root.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    try {
      Project project;
      project.ReadJarManifest(jar);
      _exit(11);
    } catch (const CppException& failure) {
      bool named =
          failure.kind == 1 && static_cast<const FileReadException&>(failure).fileName == jar;
      _exit(named ? 0 : 12);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: cannot drop root, 11: read, 12: wrong failure";
}

// A double quote in the name cannot end the quoting on the extractor's command line: the whole
// name reaches the extractor as one word, and nothing of it becomes an option.
TEST_F(ManifestReader, ReadsANameHoldingADoubleQuoteAsOneWord) {
  std::string trace = ConfigureTrace();
  std::string jar = MakeJdkJar(jars_, "x\" -d \"evil.jar", "Main-Class: a.Main\n");
  Project project;
  EXPECT_TRUE(project.ReadJarManifest(jar));
  EXPECT_EQ(project.AppClass, "a.Main");
  EXPECT_FALSE(std::filesystem::exists(jars_.Path("evil.jar")));
  std::string quotedName = jars_.path() + "/x\\\" -d \\\"evil.jar";
  EXPECT_EQ(
      ReadWholeFile(trace).rfind(
          "cmd: [" + Extractor() + "] -o -p \"" + quotedName + "\" META-INF/MANIFEST.MF\nout: ", 0),
      0u)
      << ReadWholeFile(trace);
}

TEST_F(ManifestReader, ReadsJarsWithUnusualNamesAndReportsThemUnchanged) {
  const char* names[] = {
      "my folder/app with spaces.jar",
      "100%s/%d app%n.jar",
      "\xC3\xA4pfel/\xC3\xBC\x62\x65r \xE6\x97\xA5\xE6\x9C\xAC.jar",
      "brackets/app[1].jar",
      "wild/app*.jar",
      "wild/app?.jar",
      // The extractor takes the folder part literally: only the file name is escaped.
      "v[1]/app.jar",
      "v[1]/app[1].jar",
      "w*/app.jar",
      "q?/app?.jar",
      "C:\\back\\slash.jar",
  };
  // Neighbours that the brackets and wildcards would also match.
  MakeJdkJar(jars_, "brackets/app1.jar", "Main-Class: wrong.Main\n");
  MakeJdkJar(jars_, "wild/app-other.jar", "Main-Class: wrong.Main\n");
  for (const char* name : names) {
    std::string jar = MakeJdkJar(jars_, name, "Main-Class: right.Main\nClass-Path: x.jar\n");
    std::string fileName = jar.substr(jar.rfind('/') + 1);
    Project project;
    EXPECT_TRUE(project.ReadJarManifest(jar)) << name;
    EXPECT_EQ(project.AppClass, "right.Main") << name;
    EXPECT_EQ(project.Classpath, fileName + ";|x.jar") << name;

    std::string missing = jar.substr(0, jar.size() - 4) + " missing.jar";
    try {
      project.ReadJarManifest(missing);
      ADD_FAILURE() << name << ": no failure";
    } catch (const CppException& failure) {
      EXPECT_EQ(static_cast<const FileReadException&>(failure).fileName, missing);
    }
  }
}

TEST_F(ManifestReader, TracesTheCommandAndTheManifestOfASuccessfulRun) {
  std::string manifest = "Manifest-Version: 1.0\nMain-Class: a.Main\nX-Text: 100%s %d\n";
  std::string jar = MakeZipJar(jars_, "traced app.jar", &manifest);
  std::string trace = ConfigureTrace();
  Project project;
  ASSERT_TRUE(project.ReadJarManifest(jar));
  EXPECT_EQ(ReadWholeFile(trace), "cmd: [" + Extractor() + "] -o -p \"" + jar +
                                      "\" META-INF/MANIFEST.MF\nout: " + manifest + "\n");
}

TEST_F(ManifestReader, GoesOnWithoutATraceThatCannotBeOpened) {
  config_.Write("Tarnwick/Korvane.conf",
                "[General]\nTraceFile=" + jars_.Path("no such folder/trace.txt") + "\n");
  std::string manifest = "Manifest-Version: 1.0\nMain-Class: a.Main\n";
  std::string jar = MakeZipJar(jars_, "app.jar", &manifest);
  Project project;
  EXPECT_TRUE(project.ReadJarManifest(jar));
  EXPECT_FALSE(std::filesystem::exists(jars_.Path("no such folder")));
}

}  // namespace
