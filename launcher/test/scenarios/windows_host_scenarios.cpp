// The Windows installation (make windows) under wine64.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scenario.h"

namespace scenarios {
namespace {

// The Windows installation (make windows) under wine64: its ostrelc.exe with its own windres.exe,
// ld.exe, cpp.exe and unzip.exe builds the launchers the Linux generator builds.
class WindowsHostScenario : public LauncherScenario {
 protected:
  void SetUp() override {
    LauncherScenario::SetUp();
    ASSERT_TRUE(fs::exists(kWindowsInstall / "ostrelc.exe"))
        << kWindowsInstall << " is missing: `make windows` assembles it";
  }

  // An executable JAR in folder: the class dé.Mäin and the manifest's Class-Path value.
  void MakeJar(const fs::path& folder, const std::string& classPath) {
    fs::path source = dir_ / "src/d\xc3\xa9/M\xc3\xa4in.java";
    WriteWholeFile(source,
                   "package d\xc3\xa9;\npublic class M\xc3\xa4in {\n"
                   "  public static void main(String[] args) {}\n}\n");
    WriteWholeFile(dir_ / "manifest.txt",
                   "Main-Class: d\xc3\xa9.M\xc3\xa4in\nClass-Path: " + classPath + "\n");
    ASSERT_EQ(Shell(OSTREL_JAVAC " -encoding UTF-8 -d " + ShellQuote((dir_ / "classes").string()) +
                    " " + ShellQuote(source.string())),
              0);
    fs::create_directories(folder);
    ASSERT_EQ(Shell(OSTREL_JAR " cfm " + ShellQuote((folder / "app.jar").string()) + " " +
                    ShellQuote((dir_ / "manifest.txt").string()) + " -C " +
                    ShellQuote((dir_ / "classes").string()) + " ."),
              0);
  }

  // Runs a generator in folder with the arguments (already quoted for the shell): the Linux
  // ostrelc, or the Windows one under wine64. Returns the exit code; output gets what it printed.
  int Generate(bool windows, const fs::path& folder, const std::string& arguments,
               std::string& output) {
    fs::path printed = dir_ / "generator.txt";
    std::string program = windows ? WineEnvironment() + OSTREL_WINE " " +
                                        ShellQuote((kWindowsInstall / "ostrelc.exe").string())
                                  : std::string(OSTREL_OSTRELC);
    int code = Shell("cd " + ShellQuote(folder.string()) + " && " + program + " " + arguments +
                     " >" + ShellQuote(printed.string()) + " 2>&1 </dev/null");
    output = ReadWholeFile(printed);
    return code;
  }

  // A launcher without what differs between two links of the same inputs: the time of the link
  // (the COFF header's TimeDateStamp) and the image checksum (the optional header's CheckSum).
  static std::string WithoutTimeAndChecksum(std::string image) {
    if (image.size() < 0x40) return image;
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(static_cast<unsigned char>(image[at])) |
             static_cast<uint32_t>(static_cast<unsigned char>(image[at + 1])) << 8 |
             static_cast<uint32_t>(static_cast<unsigned char>(image[at + 2])) << 16 |
             static_cast<uint32_t>(static_cast<unsigned char>(image[at + 3])) << 24;
    };
    size_t pe = u32(0x3C);
    const size_t timeDateStamp = pe + 8, checkSum = pe + 24 + 64;
    if (checkSum + 4 > image.size()) return image;
    image.replace(timeDateStamp, 4, 4, '\0');
    image.replace(checkSum, 4, 4, '\0');
    return image;
  }

  static void DeleteTraceSetting() {
    Shell(WineEnvironment() + OSTREL_WINE " " + ShellQuote(WineProgram("reg")) +
          " delete 'HKCU\\Software\\Tarnwick\\Korvane' /f >/dev/null 2>&1");
  }

  const fs::path kWindowsInstall = OSTREL_WINDOWS_INSTALL;
};

// The same JAR through both generators: both launchers are byte for byte the same apart from the
// link time and the checksum; the Windows generator's 64-bit launcher then starts the JAR's class.
TEST_F(WindowsHostScenario, WindowsGeneratorBuildsTheLinuxGeneratorsLaunchers) {
  const fs::path onLinux = dir_ / "linux", onWindows = dir_ / "windows";
  MakeJar(onLinux, "lib/a.jar");
  fs::create_directories(onWindows);
  fs::copy_file(onLinux / "app.jar", onWindows / "app.jar");
  std::string output;
  ASSERT_EQ(Generate(false, onLinux, "build --x64 app.jar", output), 0) << output;
  ASSERT_EQ(Generate(true, onWindows, "build --x64 app.jar", output), 0) << output;
  EXPECT_NE(output.find("Korvane executable generated: " + WinPath(onWindows / "app-x64.exe")),
            std::string::npos)
      << output;
  for (const char* launcher : {"app.exe", "app-x64.exe"}) {
    SCOPED_TRACE(launcher);
    std::string fromLinux = ReadWholeFile(onLinux / launcher);
    std::string fromWindows = ReadWholeFile(onWindows / launcher);
    ASSERT_FALSE(fromLinux.empty());
    ASSERT_EQ(fromLinux.size(), fromWindows.size());
    EXPECT_TRUE(WithoutTimeAndChecksum(fromLinux) == WithoutTimeAndChecksum(fromWindows));
  }

  Home(onWindows / "jre", "17.0.2");
  Outcome run = RunStarted(onWindows / "app-x64.exe", "OSTREL_FAKE_JVM_PRINT=1");
  EXPECT_EQ(run.code, 0) << run.log;
  EXPECT_TRUE(run.Logged("config 1004 app.jar;lib/a.jar")) << run.log;
  EXPECT_TRUE(run.Recorded("findclass d\xc3\xa9/M\xc3\xa4in")) << run.record;
}

// The trace setting under HKCU\Software\Tarnwick\Korvane names the file every tool run of the
// Windows generator is written to.
TEST_F(WindowsHostScenario, TraceFileIsNamedInTheRegistry) {
  MakeJar(app_, "");
  const fs::path trace = dir_ / "trace.txt";
  RegAdd("HKCU\\Software\\Tarnwick\\Korvane", "TraceFile", WinPath(trace));
  std::string output;
  int code = Generate(true, app_, "build --x64 app.jar", output);
  DeleteTraceSetting();
  ASSERT_EQ(code, 0) << output;
  const std::string tools = WinPath(kWindowsInstall / "w64");
  std::string text = ReadWholeFile(trace);
  // The last compile and link: the 64-bit one, resource compiler then linker.
  EXPECT_EQ(text.rfind("cmd: [" + tools + "\\windres.exe] windres.exe \"--preprocessor=" + tools +
                           "\\cpp.exe\" --use-temp-file ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("cmd: [" + tools + "\\ld.exe] -Bstatic -s --gc-sections "), std::string::npos)
      << text;
}

// A JAR in a folder whose name no ANSI code page holds builds under wine64, and its class path
// reaches the launcher unchanged and the runtime as names of the files it lists.
TEST_F(WindowsHostScenario, JarInANonAsciiFolderKeepsItsClassPath) {
  app_ = dir_ / "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80 \xc3\xbc";  // Пример ü
  MakeJar(app_, "lib/\xc3\xbc.jar");
  WriteWholeFile(app_ / "lib/\xc3\xbc.jar", "jar");
  std::string output;
  ASSERT_EQ(Generate(true, app_, "build --x64 app.jar", output), 0) << output;
  Home(app_ / "jre", "17.0.2");
  Outcome run = Run(app_ / "app-x64.exe");
  ASSERT_EQ(run.code, 0) << run.log << run.err;
  EXPECT_TRUE(run.Logged("config 1004 app.jar;lib/\xc3\xbc.jar")) << run.log;
  EXPECT_NE(run.record.find("classpath exists "), std::string::npos) << run.record;
  EXPECT_EQ(run.record.find("classpath missing"), std::string::npos) << run.record;
  EXPECT_TRUE(run.Recorded("findclass d\xc3\xa9/M\xc3\xa4in")) << run.record;
}

// What the Windows generator must refuse before it builds anything, where its host can make the
// fault worse: a file a script line could pull in, and names that differ from an input only in
// letter case, which Windows takes for the same file. Nothing is written, no input is replaced.
TEST_F(WindowsHostScenario, WindowsGeneratorRefusesWhatWouldChangeTheScriptOrReplaceAnInput) {
  MakeJar(app_, "");
  WriteWholeFile(app_ / "lib.jar", ReadWholeFile(app_ / "app.jar"));
  struct Case {
    const char* name;
    std::string project;  // written as p.toml
    const char* fault;
  };
  const std::vector<Case> cases = {
      {"a service description that would end its string and add a resource",
       "[app]\njar = \"app.jar\"\n[service]\nname = \"Svc\"\n"
       "description = \"x\\nEND\\n77 RCDATA C:\\\\windows\\\\win.ini\\nSTRINGTABLE\\nBEGIN\\n3000 "
       "\"\n",
       "service.description: must not hold the control character U+000A"},
      {"the launcher named as the project file",
       "[app]\njar = \"app.jar\"\n[output]\nexe = \"p.toml\"\n",
       "the launcher would replace an input"},
      {"the launcher named as the JAR in other letter case",
       "[app]\njar = \"app.jar\"\n[output]\nexe = \"APP.JAR\"\n",
       "the launcher would replace an input"},
      {"the launcher named as an embedded JAR",
       "[app]\njar = \"app.jar\"\n[output]\nexe = \"Lib.Jar\"\n[embed]\njars = [\"lib.jar\"]\n",
       "the launcher would replace an input"},
      {"both launchers under one name",
       "[app]\njar = \"app.jar\"\n[output]\nx64 = true\nexe = \"same.exe\"\nexe64 = \"SAME.exe\"\n",
       "one launcher would replace the other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(app_ / "p.toml", c.project);
    const std::string jar = ReadWholeFile(app_ / "app.jar"), lib = ReadWholeFile(app_ / "lib.jar");
    std::string output;
    EXPECT_EQ(Generate(true, app_, "build p.toml", output), 2) << output;
    EXPECT_NE(output.find(c.fault), std::string::npos) << output;
    EXPECT_EQ(ReadWholeFile(app_ / "p.toml"), c.project);
    EXPECT_TRUE(ReadWholeFile(app_ / "app.jar") == jar);
    EXPECT_TRUE(ReadWholeFile(app_ / "lib.jar") == lib);
    for (const auto& entry : fs::directory_iterator(app_)) {
      EXPECT_NE(entry.path().extension(), ".exe") << entry.path();
    }
  }
}

// Texts that the settings take though they look like script syntax reach the resources the same
// through the Windows resource compiler as through the Linux one: quotes, backslashes, a
// trailing backslash, "#include", tabs and line breaks in a message, letters of several scripts.
TEST_F(WindowsHostScenario, HostileTextsTheSettingsTakeBuildTheSameLauncherOnBothHosts) {
  const fs::path onLinux = dir_ / "linux", onWindows = dir_ / "windows";
  MakeJar(onLinux, "");
  fs::create_directories(onWindows);
  fs::copy_file(onLinux / "app.jar", onWindows / "app.jar");
  const std::string project =
      "[app]\njar = \"app.jar\"\n[output]\nx86 = false\nx64 = true\n"
      "[service]\nname = \"S \\\"q\\\" \\\\ end\\\\\"\n"
      "description = \"#include \\\"app.jar\\\" Gr\u00fc\u00dfe \u65e5 \U0001F600\"\n"
      "[messages.en-US]\n1 = \"line\\none\\ttab\\r\\\\ \\\"\\\"\"\n";
  WriteWholeFile(onLinux / "p.toml", project);
  WriteWholeFile(onWindows / "p.toml", project);
  std::string output;
  ASSERT_EQ(Generate(false, onLinux, "build p.toml", output), 0) << output;
  ASSERT_EQ(Generate(true, onWindows, "build p.toml", output), 0) << output;
  std::string fromLinux = ReadWholeFile(onLinux / "app-x64.exe");
  ASSERT_FALSE(fromLinux.empty());
  EXPECT_TRUE(WithoutTimeAndChecksum(fromLinux) ==
              WithoutTimeAndChecksum(ReadWholeFile(onWindows / "app-x64.exe")));
}

// The Windows generator's --print-config is a project file too: built from it, the launcher is
// the one the flags build, apart from the link time and the checksum.
TEST_F(WindowsHostScenario, PrintedConfigOfTheWindowsGeneratorBuildsTheSameLauncher) {
  MakeJar(app_, "lib/a.jar");
  const std::string flags =
      "--x64-only --console '--jvm-option=-Dhttp.nonProxyHosts=localhost|127.0.0.1' "
      "--service 'Ledger Svc'";
  std::string output;
  ASSERT_EQ(Generate(true, app_, "build app.jar " + flags, output), 0) << output;
  const std::string direct = ReadWholeFile(app_ / "app-x64.exe");
  ASSERT_FALSE(direct.empty());
  fs::remove(app_ / "app-x64.exe");
  ASSERT_EQ(Generate(true, app_, "build app.jar --print-config " + flags, output), 0) << output;
  ASSERT_EQ(output.rfind("# Korvane Ostrel project file", 0), 0u) << output;
  WriteWholeFile(app_ / "printed.toml", output);
  ASSERT_EQ(Generate(true, app_, "build printed.toml", output), 0) << output;
  EXPECT_TRUE(WithoutTimeAndChecksum(ReadWholeFile(app_ / "app-x64.exe")) ==
              WithoutTimeAndChecksum(direct));
}

}  // namespace
}  // namespace scenarios
