// ostrelc build as a user runs it: the staged program in a child process, real JARs, real tools.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/scratch_folder.h"
#include "testing/shell.h"
#include "testing/target_name_cases.h"

// POSIX leaves this declaration to the program. The interrupt test copies the list to build its
// child's environment with another TMPDIR.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using testing_support::CommandResult;

using testing_support::ReadWholeFile;
using testing_support::ShellQuote;
using testing_support::WriteWholeFile;

// Every file below a folder with its contents (links by their target), to see what a run changed.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // The error-code forms end the walk on an error instead of throwing: a missing folder gives an
  // empty map, and in a tree too deep to name the map holds what was reached before the error.
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::end(it);
       it.increment(ec)) {
    const fs::path& path = it->path();
    // The key is the path after the folder's own, with its leading slash: victim.txt directly
    // inside the folder becomes "/victim.txt".
    std::string name = path.string().substr(folder.string().size());
    // Links are tested first because is_regular_file follows them: a link would otherwise be
    // recorded with its target's contents, and replacing the link by a copy would go unseen. A
    // named pipe falls through to the last branch and is not opened, since reading one without a
    // writer would block the test.
    if (fs::is_symlink(path, ec)) {
      files[name] = "link to " + fs::read_symlink(path, ec).string();
    } else if (fs::is_regular_file(path, ec)) {
      files[name] = ReadWholeFile(path);
    } else {
      files[name] = "folder or special";
    }
  }
  return files;
}

// The names in a folder that a run leaves behind by mistake: its temporary outputs.
std::vector<std::string> LeftOvers(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // rfind with position 0 looks at the start of the name only, so the first two comparisons are
    // prefix tests; cpp.exe must match as a whole. Subfolders are not searched.
    if (name.rfind(".ostrel-", 0) == 0 || name.rfind("ostrel-", 0) == 0 || name == "cpp.exe") {
      names.push_back(name);
    }
  }
  return names;
}

// Gives each test a folder of its own and the means to fill it: JARs from the real jar tool,
// copies of the staged installation, and a way to run the program there and collect its exit code
// and both outputs.
class BuildCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(OSTREL_BINARY_DIR) / "test-work" / "build_command" / info->name();
    // Cleared before the test rather than after it, so the files of a run stay on disk until the
    // next one. StageInstallation needs the empty start: its copy and its links throw when the
    // name already exists.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "jars");
  }

  // Runs ostrelc in folder_ with the arguments as given (already quoted for the shell).
  CommandResult Ostrelc(const std::string& arguments) {
    // The stage folder is a string literal joined to its neighbours at compile time, so it must
    // end in a slash. The output files are named after the cd and therefore land in folder_, where
    // they are read back below.
    std::string command = "cd '" + folder_.string() + "' && '" OSTREL_STAGE_DIR "ostrelc' " +
                          arguments + " >stdout.txt 2>stderr.txt";
    int status = std::system(command.c_str());
    CommandResult result;
    // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
    // The value -1 stands for a shell that was ended by a signal or could not be started, and
    // equals no real exit code.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadWholeFile(folder_ / "stdout.txt");
    result.err = ReadWholeFile(folder_ / "stderr.txt");
    return result;
  }

  // A JAR in folder_/jars made by the JDK's jar tool; mainClass empty leaves Main-Class out.
  void MakeJar(const std::string& name, const std::string& mainClass) {
    fs::path content = folder_ / "content";
    // An existing folder is no error here, so a test may make several JARs; they share the content
    // folder, and each call writes the manifest anew.
    fs::create_directories(content);
    WriteWholeFile(content / "readme.txt", "content\n");
    // The line break at the end is needed: the jar tool does not take a last manifest line that
    // lacks one.
    WriteWholeFile(folder_ / "manifest.mf",
                   mainClass.empty() ? "" : "Main-Class: " + mainClass + "\n");
    // The letters f and m must stand in the order of the names that follow them, first the JAR and
    // then the manifest.
    std::string command = "cd '" + folder_.string() + "' && jar cfm 'jars/" + name +
                          "' manifest.mf -C content . 2>&1";
    // A failed ASSERT leaves only this helper, and the test goes on without the JAR. It also
    // compiles only in a function that returns void.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // A copy of the staged installation at folder_/name: the program itself copied (it finds its
  // installation from its own path), everything else linked. A file in stubs replaces the
  // toolchain file of that name in both toolchain folders.
  fs::path StageInstallation(const std::string& name,
                             const std::map<std::string, std::string>& stubs = {}) {
    fs::path copy = folder_ / name;
    fs::create_directories(copy);
    fs::copy_file(fs::path(OSTREL_STAGE_DIR) / "ostrelc", copy / "ostrelc");
    fs::create_symlink(fs::path(OSTREL_STAGE_DIR) / "res", copy / "res");
    fs::create_symlink(fs::path(OSTREL_STAGE_DIR) / "lib", copy / "lib");
    for (const char* toolchain : {"w32", "w64"}) {
      fs::create_directories(copy / toolchain);
      for (const auto& entry : fs::directory_iterator(fs::path(OSTREL_STAGE_DIR) / toolchain)) {
        fs::path file = copy / toolchain / entry.path().filename();
        // The lookup uses the bare file name, so one stub serves both toolchain folders. The loop
        // runs over the staged files: a stub whose name matches none of them is not written
        // anywhere.
        auto stub = stubs.find(entry.path().filename().string());
        if (stub == stubs.end()) {
          fs::create_symlink(entry.path(), file);
        } else {
          WriteWholeFile(file, stub->second);
          // The stubs are scripts that get started as programs, so they need the execute
          // permission, which a freshly written text file does not normally have.
          fs::permissions(file, fs::perms::owner_all);
        }
      }
    }
    return copy;
  }

  fs::path folder_;
};

// One hostile input per row: what the user sees, and what must hold after every run: the
// temporary folder is as empty as before, the JAR's folder holds no temporary output, nothing
// outside the JAR's folder changed, no command hidden in a name ran, and where the run fails the
// previous launcher is still there, byte for byte.
TEST_F(BuildCommandTest, HostileInputsCostNoFileAndRunNoCommand) {
  MakeJar("app.jar", "org.example.App");
  // The bytes are kept so that rows can write the same JAR under names of their choice without
  // running the jar tool again.
  const std::string jarBytes = ReadWholeFile(folder_ / "jars" / "app.jar");
  // Both forms of command substitution, a semicolon, both kinds of quote, a colon and a line break
  // in one name. If a shell ever evaluates it, a file PWNED or PWNED2 appears, and the search
  // after each run looks for these.
  const std::string hostile = "$(touch PWNED)`touch PWNED2`;'\":\nx";
  struct Row {
    const char* name;
    // Makes the row's files in its JAR folder; returns the arguments after "build".
    std::function<std::string(const fs::path& jars)> setUp;
    // In this table 2 goes with an input that is refused as such, and 1 with a read, a write or a
    // tool that fails during the build.
    int exitCode;
    std::vector<std::string> errorLines;  // lines standard error holds; "{jars}" is the folder
    std::vector<std::string> built;       // launchers the JAR folder holds afterwards
    // The defaults let a row stop after its launchers. A row that changes the JAR folder's name
    // must still spell out the temporary folder's, because the members are filled in order.
    std::string tmpdirName = "tmp";       // the temporary folder's name in the row's folder
    std::string jarFolderName = "jars";
  };
  // Returns the absolute path already quoted, so that a row can put it straight into its command.
  auto jarAs = [&](const fs::path& jars, const std::string& name) {
    WriteWholeFile(jars / name, jarBytes);
    return ShellQuote((jars / name).string());
  };
  // The row with the overlong name works out like this: the JAR's name of 252 letters has no
  // extension to lose and fits the usual limit of 255 bytes for a file name, but with ".exe" the
  // launcher's name has 256.
  const std::vector<Row> rows = {
      {"a JAR named like its launcher",
       [&](const fs::path& jars) { return jarAs(jars, "tool.exe"); },
       2,
       {"output.exe and app.jar both name {jars}/tool.exe: the launcher would replace an input of "
        "its own build. Choose another name for one of them."},
       {}},
      {"the previous launcher given as the icon",
       [&](const fs::path& jars) {
         // The loop below writes app.exe before it calls setUp, so the icon exists. It is also the
         // default launcher of app.jar, which makes it input and output at once.
         return jarAs(jars, "app.jar") + " --icon " + ShellQuote((jars / "app.exe").string());
       },
       2,
       {"output.exe and app.icon both name {jars}/app.exe: the launcher would replace an input of "
        "its own build. Choose another name for one of them."},
       {}},
      {"a JAR whose name is an option to the linker",
       [&](const fs::path& jars) { return "-- " + jarAs(jars, "-lx.jar"); },
       0,
       {},
       {"-lx.exe"}},
      {"a JAR whose name is a response file to the linker",
       [&](const fs::path& jars) { return jarAs(jars, "@app.jar"); },
       0,
       {},
       {"@app.exe"}},
      {"a launcher that is a link to a file elsewhere",
       [&](const fs::path& jars) {
         // The loop has already put a plain app.exe here, and create_symlink throws on a name in
         // use. The build must then replace the link itself: victim.txt stays as it was and
         // app.exe is a link no longer.
         fs::remove(jars / "app.exe");
         fs::create_symlink(jars.parent_path() / "outside" / "victim.txt", jars / "app.exe");
         return jarAs(jars, "app.jar");
       },
       0,
       {},
       {"app.exe"}},
      {"a named pipe as the JAR",
       [&](const fs::path& jars) {
         // Opening a pipe for reading waits for a writer, and there is none. A build that simply
         // opened its JAR would hang here instead of failing.
         mkfifo((jars / "pipe.jar").c_str(), 0600);
         return ShellQuote((jars / "pipe.jar").string());
       },
       1,
       {"Unable to read from file: {jars}/pipe.jar"},
       {}},
      {"a named pipe as the icon",
       [&](const fs::path& jars) {
         mkfifo((jars / "pipe.ico").c_str(), 0600);
         return jarAs(jars, "app.jar") + " --icon " + ShellQuote((jars / "pipe.ico").string());
       },
       2,
       {"app.icon: {jars}/pipe.ico: is not a regular file (a folder, device or pipe cannot be "
        "read as one)."},
       {}},
      {"a text file as the icon",
       [&](const fs::path& jars) {
         // A regular file, unlike the pipe above, so it gets as far as the resource compiler. The
         // expected lines hold that tool's own message, and the exit code is 1 instead of 2.
         WriteWholeFile(jars / "text.ico", "This is plain text and no icon at all.\n");
         return jarAs(jars, "app.jar") + " --icon " + ShellQuote((jars / "text.ico").string());
       },
       1,
       {"Unable to read from file: {jars}/text.ico",
        "windres.exe: icon file `{jars}/text.ico' does not contain icon data"},
       {}},
      {"a launcher name longer than the system allows",
       [&](const fs::path& jars) { return jarAs(jars, std::string(252, 'n')); },
       1,
       {"Unable to write to file: {jars}/" + std::string(252, 'n') + ".exe", "File name too long"},
       {}},
      {"a hostile temporary folder",
       [&](const fs::path& jars) { return jarAs(jars, "app.jar"); },
       0,
       {},
       {"app.exe"},
       "tmp" + hostile},
      {"a hostile JAR folder",
       [&](const fs::path& jars) { return jarAs(jars, "app.jar") + " --x64"; },
       0,
       {},
       {"app.exe", "app-x64.exe"},
       "tmp",
       "jars" + hostile + "\\"},
  };
  // This text does not begin with MZ, so the check of the built launchers can tell a new one from
  // the one that was there before.
  const std::string previous = "the previous launcher\n";
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row works in a numbered folder of its own, so what one row leaves cannot be an input of
    // the next.
    fs::path base = folder_ / ("row" + std::to_string(index++));
    fs::path jars = base / row.jarFolderName;
    fs::path tmp = base / row.tmpdirName;
    fs::create_directories(jars);
    fs::create_directories(tmp);
    WriteWholeFile(base / "outside" / "victim.txt", "not to be touched\n");
    // This has to come before setUp: rows use the file as an icon or put a link in its place.
    WriteWholeFile(jars / "app.exe", previous);
    std::string arguments = row.setUp(jars);
    // Taken after setUp and just before the run, so the comparison shows what the run changed and
    // not what the row prepared.
    auto before = Snapshot(base / "outside");

    // The assignment in front of the program sets TMPDIR for this one command. ShellQuote protects
    // the hostile names from the test's own shell, so a PWNED file can only come from the program
    // or a tool it starts.
    std::string command =
        "cd " + ShellQuote(base.string()) + " && TMPDIR=" + ShellQuote(tmp.string()) +
        " '" OSTREL_STAGE_DIR "ostrelc' build " + arguments + " >stdout.txt 2>stderr.txt";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), row.exitCode) << command;
    std::string err = ReadWholeFile(base / "stderr.txt");
    for (std::string line : row.errorLines) {
      // Each round searches from the start again, so the loop ends only because the folder's path
      // does not itself hold the placeholder. The 6 is the placeholder's length.
      for (size_t at; (at = line.find("{jars}")) != std::string::npos;) {
        line.replace(at, 6, jars.string());
      }
      // The added line break ties the match to the end of a line, while its beginning stays open:
      // "File name too long" is also found behind other words on its line.
      EXPECT_NE(err.find(line + "\n"), std::string::npos) << line << "\nin:\n" << err;
    }

    EXPECT_TRUE(fs::is_empty(tmp)) << "temporary files left";
    EXPECT_EQ(LeftOvers(jars), std::vector<std::string>{});
    EXPECT_EQ(Snapshot(base / "outside"), before);
    // The names are compared whole, because the hostile folder names hold PWNED as a part of
    // themselves and would fail a substring test. The search covers the whole test folder, earlier
    // rows included.
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name != "PWNED" && name != "PWNED2") << "a command in a name ran";
    }
    if (row.exitCode != 0) {
      EXPECT_EQ(ReadWholeFile(jars / "app.exe"), previous);
    }
    for (const std::string& name : row.built) {
      // is_symlink looks at the name itself and not at its target; without this check, a launcher
      // written through the link would pass the next one. MZ are the first two bytes of a Windows
      // program.
      EXPECT_FALSE(fs::is_symlink(jars / name)) << name;
      EXPECT_EQ(ReadWholeFile(jars / name).substr(0, 2), "MZ") << name;
    }
  }
  // The JAR that was named like its launcher is still the JAR.
  EXPECT_EQ(ReadWholeFile(folder_ / "row0" / "jars" / "tool.exe"), jarBytes);
}

// One row per file the build must not lose or misread. A refused build ends with exit code 2 and
// one line naming the setting and the file, before anything is built: the row's folder is then
// exactly as it was. "{dir}" in a line stands for the row's folder.
TEST_F(BuildCommandTest, RefusesBeforeBuildingWhatWouldLoseOrMisreadAFile) {
  MakeJar("app.jar", "org.example.App");
  const std::string jarBytes = ReadWholeFile(folder_ / "jars" / "app.jar");
  // A manifest from the sources serves as the base for the rows that need an almost right one:
  // they split it with a zero byte, cut off its end or pad it.
  const std::string manifest = ReadWholeFile(fs::path(OSTREL_SOURCE_DIR) / "res" / "style.xml");
  // Builds the headers of a 24-bit bitmap and no pixel rows: 14 bytes of file header and 40 of
  // information header make the 54 given both as the file's size and as the place where the rows
  // would start. A 2 x 2 picture would need 16 more bytes, two rows of 6 padded to 8.
  auto bitmapHeader = [](uint32_t width, uint32_t height) {
    // Lowest byte first, as the format wants it: 100000 is 0x186A0 and becomes A0 86 01 00. Each
    // cast keeps the low eight bits of the shifted value.
    auto u32 = [](uint32_t v) {
      return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                         static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    return "BM" + u32(54) + u32(0) + u32(54) + u32(40) + u32(width) + u32(height) +
           std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
  };
  // With its slash each step adds 201 bytes to a path, so 21 of them make 4221, more than the 4096
  // that Linux allows for one path.
  const std::string deepStep(200, 'd');
  struct Row {
    const char* name;
    // Makes the row's files in its folder; returns the arguments after "ostrelc".
    std::function<std::string(const fs::path& dir)> setUp;
    int exitCode;
    // Only the end of standard error is compared, so a row may leave out the start of a long line.
    // An empty text means the opposite of a refusal: standard error must be empty and the launcher
    // built.
    std::string errorLine;                // the line standard error ends with
    std::vector<std::string> notes = {};  // lines standard output holds
  };
  auto write = [](const fs::path& file, const std::string& text) {
    WriteWholeFile(file, text);
    return ShellQuote(file.string());
  };
  const std::vector<Row> rows = {
      {"the project file as the launcher",
       [&](const fs::path& dir) {
         return "build " + write(dir / "proj.toml",
                                 "[app]\njar = \"app.jar\"\n[output]\n"
                                 "exe = \"proj.toml\"\n");
       },
       2,
       "output.exe and the project file both name {dir}/proj.toml: the launcher would replace "
       "an input of its own build. Choose another name for one of them."},
      {"an embedded JAR as the launcher",
       [&](const fs::path& dir) {
         WriteWholeFile(dir / "lib.jar", jarBytes);
         return "build " + write(dir / "proj.toml",
                                 "[app]\njar = \"app.jar\"\n[output]\n"
                                 "exe = \"lib.jar\"\n[embed]\n"
                                 "jars = [\"lib.jar\"]\n");
       },
       2,
       "output.exe and embed.jars both name {dir}/lib.jar: the launcher would replace an input "
       "of its own build. Choose another name for one of them."},
      {"a JAR below an embedded folder as the launcher",
       [&](const fs::path& dir) {
         // The output folder is spelled with a detour, yet the message must name the plain path.
         // The embedded entry is the folder libs alone, so the clash shows only once the files
         // below it are known and the paths are compared in resolved form.
         WriteWholeFile(dir / "libs" / "deep" / "lib.jar", jarBytes);
         return "build " + write(dir / "proj.toml",
                                 "[app]\njar = \"app.jar\"\n[output]\n"
                                 "dir = \"libs/deep/../deep\"\n"
                                 "exe = \"lib.jar\"\n[embed]\n"
                                 "jars = [\"libs\"]\n");
       },
       2,
       "output.exe and embed.jars both name {dir}/libs/deep/lib.jar: the launcher would replace "
       "an input of its own build. Choose another name for one of them."},
      {"both launchers under one name",
       [&](const fs::path& dir) {
         // The 64-bit launcher is switched on here; without it there would be one output and
         // nothing to clash with.
         return "build " + write(dir / "proj.toml",
                                 "[app]\njar = \"app.jar\"\n[output]\n"
                                 "x64 = true\nexe = \"same.exe\"\n"
                                 "exe64 = \"same.exe\"\n");
       },
       2,
       "output.exe and output.exe64 both name {dir}/same.exe: one launcher would replace the "
       "other. Choose another name for one of them."},
      {"a launcher that is a hard link of the JAR",
       [&](const fs::path& dir) {
         // A hard link is a second name for the same file, so comparing paths cannot find this
         // clash. The message has its own form for it and gives both paths. The 32-bit launcher is
         // switched off, which leaves exe64 as the one output.
         fs::create_hard_link(dir / "app.jar", dir / "hard.exe");
         return "build " + write(dir / "proj.toml",
                                 "[app]\njar = \"app.jar\"\n[output]\n"
                                 "x86 = false\nx64 = true\n"
                                 "exe64 = \"hard.exe\"\n");
       },
       2,
       "output.exe64 ({dir}/hard.exe) and app.jar ({dir}/app.jar) name the same file: the "
       "launcher would replace an input of its own build. Choose another name for one of them."},
      {"the signing certificate as the launcher",
       [&](const fs::path& dir) {
         // No output name is given, so the launcher of app.jar is app.exe, the very file passed as
         // the certificate.
         WriteWholeFile(dir / "app.exe", "a certificate, by mistake\n");
         return "build app.jar --sign app.exe";
       },
       2,
       "output.exe and --sign both name {dir}/app.exe: the launcher would replace an input of "
       "its own build. Choose another name for one of them."},
      {"a named pipe as the password file",
       [&](const fs::path& dir) {
         WriteWholeFile(dir / "cert.p12", "certificate");
         // The pipe has no writer: a program that opened it for the password would wait for ever.
         // Snapshot does not open it either.
         mkfifo((dir / "password").c_str(), 0600);
         return "build app.jar --sign cert.p12 --sign-password-file password";
       },
       2, "command line: --sign-password-file: not a regular file: {dir}/password"},
      {"/etc/passwd as the manifest",
       [&](const fs::path&) { return "build app.jar --manifest /etc/passwd"; }, 2,
       "windows.manifest: /etc/passwd: is not an application manifest: it does not begin with "
       "<?xml or <assembly."},
      {"an empty manifest",
       [&](const fs::path& dir) { return "build app.jar --manifest " + write(dir / "m.xml", ""); },
       2, "windows.manifest: {dir}/m.xml: is not an application manifest: it is empty."},
      {"a manifest holding a zero byte",
       [&](const fs::path& dir) {
         // The zero comes after 80 bytes, so the text still begins like a manifest and the refusal
         // has to come from the zero. The base file must have at least 80 bytes, or substr throws.
         return "build app.jar --manifest " +
                write(dir / "m.xml", manifest.substr(0, 80) + '\0' + manifest.substr(80));
       },
       2, "windows.manifest: {dir}/m.xml: is not an application manifest: it holds a zero byte."},
      {"a manifest that is bad XML",
       [&](const fs::path& dir) {
         // Cutting at the last closing tag leaves the elements inside complete and the root
         // element open, which is the fault the message names.
         return "build app.jar --manifest " +
                write(dir / "m.xml", manifest.substr(0, manifest.rfind("</assembly>")));
       },
       2,
       "windows.manifest: {dir}/m.xml: is not an application manifest: <assembly> is never "
       "closed."},
      {"a manifest of 20 MB",
       [&](const fs::path& dir) {
         // Spaces after the root element are allowed in XML, so the size is the one thing added
         // that can be refused: the padding alone has 20971520 bytes against the limit of 1048576.
         return "build app.jar --manifest " +
                write(dir / "m.xml", manifest + std::string(20 * 1024 * 1024, ' '));
       },
       2, "windows.manifest: {dir}/m.xml: is larger than 1048576 bytes."},
      {"an empty splash bitmap",
       [&](const fs::path& dir) { return "build app.jar --splash " + write(dir / "s.bmp", ""); }, 2,
       "splash.bitmap: {dir}/s.bmp: is not a bitmap the splash screen can show: it is empty."},
      {"a splash bitmap cut short",
       [&](const fs::path& dir) {
         // The size and depth in the header are acceptable, but the rows are missing altogether;
         // the message covers that case together with an unknown depth.
         return "build app.jar --splash " + write(dir / "s.bmp", bitmapHeader(2, 2));
       },
       2,
       "splash.bitmap: {dir}/s.bmp: is not a bitmap the splash screen can show: its depth or "
       "compression is not one the launcher draws (1, 4, 8, 16, 24 or 32 bits, uncompressed or "
       "with bit fields), or its rows are cut short."},
      {"a splash bitmap of 100000 x 100000",
       [&](const fs::path& dir) {
         // The rows are missing here too, but the expected message speaks of the side lengths:
         // these must be judged before the rows, whose size would otherwise be worked out from
         // 100000 x 100000.
         return "build app.jar --splash " + write(dir / "s.bmp", bitmapHeader(100000, 100000));
       },
       2,
       "splash.bitmap: {dir}/s.bmp: is not a bitmap the splash screen can show: 100000 x 100000 "
       "pixels; each side may have 1 to 4096."},
      {"a splash bitmap that is no bitmap",
       [&](const fs::path& dir) {
         // A JAR is a zip archive and begins with PK, so the very first two bytes are wrong for a
         // bitmap.
         return "build app.jar --splash " + write(dir / "s.bmp", jarBytes);
       },
       2,
       "splash.bitmap: {dir}/s.bmp: is not a bitmap the splash screen can show: it does not "
       "begin with a bitmap file header (BM)."},
      {"/dev/zero embedded", [&](const fs::path&) { return "build app.jar --embed /dev/zero"; }, 2,
       "embed.jars: /dev/zero: is not a regular file (a folder, device or pipe cannot be read as "
       "one)."},
      {"a text file embedded",
       [&](const fs::path& dir) {
         return "build app.jar --embed " + write(dir / "notes.jar", "plain text, no archive\n");
       },
       2,
       "embed.jars: {dir}/notes.jar: is not a JAR or zip archive: it has no end of central "
       "directory."},
      {"a text file in an embedded folder",
       [&](const fs::path& dir) {
         // One good archive beside the bad one: a single unreadable file in a subfolder must
         // refuse the build as a whole, not just be skipped. A .zip counts like a .jar.
         WriteWholeFile(dir / "libs" / "good.jar", jarBytes);
         WriteWholeFile(dir / "libs" / "sub" / "bad.zip", "This is no zip archive, only text.\n");
         return std::string("build app.jar --embed libs");
       },
       2,
       "embed.jars: {dir}/libs/sub/bad.zip: is not a JAR or zip archive: it has no end of central "
       "directory."},
      {"an embedded path holding a bar",
       [&](const fs::path& dir) {
         // The file exists, so the bar in its name is what remains to refuse. The quotes in the
         // argument keep the shell from taking the bar as a pipe.
         WriteWholeFile(dir / "a|b.jar", jarBytes);
         return std::string("build app.jar --embed 'a|b.jar'");
       },
       2, "command line: --embed: a path holding \"|\" cannot be embedded"},
      {"an embedded folder with a subfolder that cannot be read",
       [&](const fs::path& dir) {
         WriteWholeFile(dir / "libs" / "good.jar", jarBytes);
         // The shell makes the tree by stepping into each new folder, because no single path could
         // name the deepest one. cd -P uses the short name as it stands instead of joining it to
         // the path walked so far. If a step fails, exit 9 reaches the check below.
         std::string made = "cd " + ShellQuote((dir / "libs").string()) +
                            " && for i in $(seq 21); do mkdir " + deepStep + " && cd -P " +
                            deepStep + " || exit 9; done";
         EXPECT_EQ(std::system(made.c_str()), 0);
         return std::string("build app.jar --embed libs");
       },
       2, ": the folder cannot be read: File name too long"},
      {"an embedded folder with a link loop, other files and a semicolon in a name",
       [&](const fs::path& dir) {
         WriteWholeFile(dir / "libs" / "x;y.jar", jarBytes);
         WriteWholeFile(dir / "libs" / "readme.txt", "not packed\n");
         fs::create_directories(dir / "libs" / "sub");
         // A relative target counts from the folder that holds the link, so libs/sub/up leads back
         // to libs. A walk that followed it blindly would go round through libs/sub/up/sub/up and
         // pack x;y.jar again and again.
         fs::create_directory_symlink("..", dir / "libs" / "sub" / "up");
         return std::string("build app.jar --embed libs");
       },
       0,
       "",
       {"Skipping {dir}/libs/readme.txt: not a .jar or .zip file",
        "Skipping {dir}/libs/sub/up: a link back to {dir}/libs, whose files are taken once",
        "Attaching {dir}/libs/x;y.jar ..."}},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::path dir = folder_ / ("refused" + std::to_string(index++));
    fs::create_directories(dir);
    WriteWholeFile(dir / "app.jar", jarBytes);
    std::string arguments = row.setUp(dir);
    auto before = Snapshot(dir);
    // Both outputs go to the test's folder and not to the row's, where two new files would spoil
    // the comparison with the snapshot. The password is set for each row, so that a signing row is
    // not refused for the lack of one.
    std::string command = "cd " + ShellQuote(dir.string()) +
                          " && OSTREL_SIGN_PASSWORD=secret '" OSTREL_STAGE_DIR "ostrelc' " +
                          arguments + " >" + ShellQuote((folder_ / "stdout.txt").string()) + " 2>" +
                          ShellQuote((folder_ / "stderr.txt").string());
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    std::string out = ReadWholeFile(folder_ / "stdout.txt");
    std::string err = ReadWholeFile(folder_ / "stderr.txt");
    EXPECT_EQ(WEXITSTATUS(status), row.exitCode) << command << "\n" << out << err;
    auto fill = [&dir](std::string line) {
      for (size_t at; (at = line.find("{dir}")) != std::string::npos;) {
        line.replace(at, 5, dir.string());
      }
      return line;
    };
    std::string line = fill(row.errorLine);
    if (line.empty()) {
      EXPECT_EQ(err, "");
      EXPECT_EQ(ReadWholeFile(dir / "app.exe").substr(0, 2), "MZ");
    } else if (err.size() < line.size() + 1) {
      ADD_FAILURE() << "standard error does not end with " << line << "\nbut holds:\n" << err;
    } else {
      // The branch before has made sure that err is long enough. On a shorter text the unsigned
      // subtraction would wrap round and substr would throw instead of showing what standard error
      // holds.
      EXPECT_EQ(err.substr(err.size() - line.size() - 1), line + "\n") << err;
    }
    for (const std::string& note : row.notes) {
      EXPECT_NE(out.find(fill(note) + "\n"), std::string::npos) << fill(note) << "\nin:\n" << out;
    }
    // A refusal must come before the first progress message as well, so standard output has to be
    // empty.
    if (row.exitCode == 2) {
      EXPECT_EQ(Snapshot(dir), before) << "a refused build changed its folder";
      EXPECT_EQ(out, "");
    }
    // This removes the deep tree before the next run's SetUp has to clear the folder. With -f a
    // row that made no libs is no error.
    std::system(("rm -rf " + ShellQuote((dir / "libs").string())).c_str());
  }
}

// Five builds of one JAR at the same moment: each ends well and leaves complete launchers.
TEST_F(BuildCommandTest, ConcurrentBuildsOfOneJarEachLeaveCompleteLaunchers) {
  MakeJar("app.jar", "org.example.App");
  // A build with nobody else at work gives the sizes to compare with. It also leaves launchers in
  // place, so the five builds replace existing files.
  ASSERT_EQ(Ostrelc("build jars/app.jar --x64").exitCode, 0);
  const std::string alone32 = ReadWholeFile(folder_ / "jars" / "app.exe");
  const std::string alone64 = ReadWholeFile(folder_ / "jars" / "app-x64.exe");

  // Each build runs in a background subshell with its own output and exit code file. A plain wait
  // returns 0 whatever the builds returned, so the status of the whole command says nothing about
  // them; the rc files do.
  std::string command = "cd " + ShellQuote(folder_.string()) + " && for i in 1 2 3 4 5; do ('" +
                        OSTREL_STAGE_DIR
                        "ostrelc' build jars/app.jar --x64 >out$i.txt 2>&1; "
                        "echo $? >rc$i.txt) & done; wait";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(ReadWholeFile(folder_ / ("rc" + std::to_string(i) + ".txt")), "0\n")
        << ReadWholeFile(folder_ / ("out" + std::to_string(i) + ".txt"));
  }
  // Complete: the same size as a launcher built alone, and every header readable.
  std::string launcher64 = (folder_ / "jars" / "app-x64.exe").string();
  EXPECT_EQ(ReadWholeFile(launcher64).size(), alone64.size());
  EXPECT_EQ(ReadWholeFile(folder_ / "jars" / "app.exe").size(), alone32.size());
  // Printing the headers makes objdump parse them. It may complain and still return 0, so its
  // standard error is kept and must be empty too.
  EXPECT_EQ(std::system(("x86_64-w64-mingw32-objdump -x " + ShellQuote(launcher64) +
                         " >/dev/null 2>" + ShellQuote((folder_ / "objdump.txt").string()))
                            .c_str()),
            0);
  EXPECT_EQ(ReadWholeFile(folder_ / "objdump.txt"), "");
  EXPECT_EQ(LeftOvers(folder_ / "jars"), std::vector<std::string>{});
}

// An installation whose folder name holds a colon and shell syntax builds like any other.
TEST_F(BuildCommandTest, AnInstallationFolderWithAColonAndShellSyntaxWorks) {
  MakeJar("app.jar", "org.example.App");
  // A colon separates the entries of search lists such as PATH, and the two substitutions would
  // run in any command line that holds the folder unquoted.
  fs::path install = StageInstallation("inst:all $(touch PWNED) `touch PWNED2`");
  std::string command = "cd " + ShellQuote(folder_.string()) + " && " +
                        ShellQuote((install / "ostrelc").string()) +
                        " build jars/app.jar --x64 >stdout.txt 2>stderr.txt";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder_ / "stderr.txt");
  EXPECT_EQ(ReadWholeFile(folder_ / "jars" / "app.exe").substr(0, 2), "MZ");
  EXPECT_EQ(ReadWholeFile(folder_ / "jars" / "app-x64.exe").substr(0, 2), "MZ");
  // The command runs in folder_, so a touch started from the installation's name would leave its
  // file here.
  EXPECT_FALSE(fs::exists(folder_ / "PWNED"));
  EXPECT_FALSE(fs::exists(folder_ / "PWNED2"));
}

// No line break at the end: the test that uses it adds one.
const char kAdvice[] =
    "Please check that the path is correct, and the file is not locked or corrupted.";

// Started in a folder deeper than a path may be long: the full paths are known, but no tool can
// use them; the run names the JAR by its full path and writes nothing, least of all into the
// installation.
TEST_F(BuildCommandTest, ACurrentFolderThatCannotBeReadBackIsReported) {
  MakeJar("app.jar", "org.example.App");
  fs::path install = StageInstallation("install");
  const std::string step(200, 'd');
  // 25 steps of 201 bytes make 5025, more than a path may hold. The JAR is copied in by the short
  // name ".", which still works at that depth. The last command is an echo, so the shell returns 0
  // even when the build fails, and rc.txt carries the build's own code.
  std::string command = "cd " + ShellQuote(folder_.string()) + " && for i in $(seq 25); do mkdir " +
                        step + " && cd -P " + step + " || exit 9; done; cp " +
                        ShellQuote((folder_ / "jars" / "app.jar").string()) + " . && " +
                        ShellQuote((install / "ostrelc").string()) + " build app.jar >" +
                        ShellQuote((folder_ / "stdout.txt").string()) + " 2>" +
                        ShellQuote((folder_ / "stderr.txt").string()) + "; echo $? >" +
                        ShellQuote((folder_ / "rc.txt").string());
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadWholeFile(folder_ / "rc.txt"), "1\n");
  std::string err = ReadWholeFile(folder_ / "stderr.txt");
  std::string jar = folder_.string();
  // Puts together the same path that the shell walked step by step, since the message must give
  // the JAR's full path although no file can be opened by it.
  for (int i = 0; i < 25; ++i) jar += "/" + step;
  EXPECT_EQ(err, "Unable to read from file: " + jar + "/app.jar\n" + kAdvice + "\n");
  // Without stubs StageInstallation makes nothing but links in these folders. A regular file found
  // here was therefore written by the run.
  for (const char* toolchain : {"w32", "w64"}) {
    for (const auto& entry : fs::directory_iterator(install / toolchain)) {
      EXPECT_TRUE(fs::is_symlink(entry.path())) << entry.path();
    }
  }
  // rm walks a tree deeper than a path can name; the fixture's own clean-up could not.
  EXPECT_EQ(testing_support::Shell("rm -rf " + ShellQuote((folder_ / step).string())), 0);
}

// Ctrl-C or SIGTERM while a tool runs: the tool is ended, the temporary files go, the previous
// launcher stays, and the command ends with the shells' code for the signal. The resource
// compiler here is a stand-in that waits (the real one is too quick to be caught running); it
// writes its process id so that the test can see it end.
TEST_F(BuildCommandTest, AnInterruptStopsTheToolAndLeavesThePreviousLauncher) {
  MakeJar("app.jar", "org.example.App");
  const std::string pidFile = (folder_ / "tool.pid").string();
  fs::path install = StageInstallation(
      "install",
      {{"windres.exe", "#!/bin/sh\necho $$ > " + ShellQuote(pidFile) + "\nexec sleep 60\n"}});
  fs::path tmp = folder_ / "tmp";
  fs::create_directories(tmp);
  const std::string previous = "the previous launcher\n";

  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    WriteWholeFile(folder_ / "jars" / "app.exe", previous);
    // The id of the first round would otherwise end the second round's wait at once, before its
    // tool has started.
    fs::remove(pidFile);
    std::string program = (install / "ostrelc").string();
    std::string jar = (folder_ / "jars" / "app.jar").string();
    std::string tmpdir = "TMPDIR=" + tmp.string();
    std::vector<char*> env;
    // An inherited TMPDIR is left out before the new one is added, because with two entries of one
    // name it is not certain which one a program sees. The list holds pointers into environ and
    // tmpdir, so both must stay unchanged until the child is started, and it must end with a null
    // pointer.
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
    }
    env.push_back(tmpdir.data());
    env.push_back(nullptr);
    char build[] = "build";
    char* argv[] = {program.data(), build, jar.data(), nullptr};
    // The program is spawned directly, not through std::system: the test needs its process id to
    // signal it while it runs, and a shell in between would receive the signal in its place.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    // A filled id file is the sign that the tool runs. The wait looks every 20 milliseconds and
    // gives up after a minute, so a build that never reaches the tool fails the test instead of
    // hanging it.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ReadWholeFile(pidFile).empty() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string toolPid = ReadWholeFile(pidFile);
    ASSERT_FALSE(toolPid.empty()) << ReadWholeFile(folder_ / "stderr.txt");
    // Drops the line break that echo wrote, since the id becomes part of a path below.
    toolPid.pop_back();
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The program has to catch the signal, clean up and exit by itself: a process killed by the
    // signal does not count as exited.
    ASSERT_TRUE(WIFEXITED(status));
    // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    // Linux keeps this entry until an ended process has been waited for. As the check follows
    // right after the program's own end, the tool must have been stopped and collected by then.
    EXPECT_FALSE(fs::exists("/proc/" + toolPid + "/cmdline")) << "the tool runs on";
    EXPECT_TRUE(fs::is_empty(tmp)) << "temporary files left";
    EXPECT_EQ(ReadWholeFile(folder_ / "jars" / "app.exe"), previous);
    EXPECT_EQ(LeftOvers(folder_ / "jars"), std::vector<std::string>{});
  }
}

// The signing password reaches the signer alone, in the form the documentation gives: every tool
// the build runs is a recording stand-in for the real one, and none of them finds the password in
// its environment; the signer gets "sign" as its first argument, the password in a file, and no
// password at all for a certificate without one.
TEST_F(BuildCommandTest, TheSigningPasswordReachesTheSignerAlone) {
  MakeJar("app.jar", "org.example.App");
  const fs::path record = folder_ / "record.txt";
  std::map<std::string, std::string> stubs;
  // Each script takes w32 or w64 from its own folder's name and appends one block to the record.
  // The exec comes last, since nothing after it would run; it passes the arguments on unchanged
  // and lets the build see the real tool's exit code.
  for (const char* tool : {"windres.exe", "ld.exe", "cpp.exe", "unzip.exe", "osslsigncode.exe"}) {
    // The stand-in records its name, its arguments (one a line, after its own name's line) and
    // whether the password is in its environment, then runs the real tool of its folder.
    stubs[tool] = std::string("#!/bin/sh\n") + "folder=$(basename \"$(dirname \"$0\")\")\n" +
                  "{ echo \"== " + tool + " $folder\"; printf '%s\\n' \"$@\"; " +
                  "env | grep -q '^OSTREL_SIGN_PASSWORD=' && echo 'PASSWORD IN ENVIRONMENT'; " +
                  "case \"$*\" in *-readpass*) echo 'password file given';; esac; } >> " +
                  ShellQuote(record.string()) + "\nexec '" OSTREL_STAGE_DIR "'\"$folder\"/" + tool +
                  " \"$@\"\n";
  }
  fs::path install = StageInstallation("install", stubs);
  // Makes one key and a self-signed certificate, then packs them twice: secret.p12 with a password
  // and open.p12 with an empty one. The password holds a space and shell syntax, so it would
  // arrive changed if it went through a shell unquoted.
  ASSERT_EQ(std::system(("cd " + ShellQuote(folder_.string()) +
                         " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out "
                         "cert.pem -days 2 -subj '/CN=Ostrel Test' >/dev/null 2>&1"
                         " && openssl pkcs12 -export -out secret.p12 -inkey key.pem -in cert.pem"
                         " -passout pass:'s3cret $(x)' >/dev/null 2>&1"
                         " && openssl pkcs12 -export -out open.p12 -inkey key.pem -in cert.pem"
                         " -passout pass: >/dev/null 2>&1")
                            .c_str()),
            0);
  struct Case {
    const char* name;
    const char* password;  // the variable's value
    const char* certificate;
    bool passwordFile;  // the signer is given a password file
  } cases[] = {
      {"a password", "s3cret $(x)", "secret.p12", true},
      {"the empty password", "", "open.p12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record);
    std::string command = "cd " + ShellQuote(folder_.string()) +
                          " && OSTREL_SIGN_PASSWORD=" + ShellQuote(c.password) + " " +
                          ShellQuote((install / "ostrelc").string()) +
                          " build jars/app.jar --x64 --sign " + c.certificate +
                          " >stdout.txt 2>stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder_ / "stderr.txt");
    std::string runs = ReadWholeFile(record);
    for (const char* tool : {"== unzip.exe w32\n", "== windres.exe w32\n", "== cpp.exe w32\n",
                             "== ld.exe w32\n", "== windres.exe w64\n", "== ld.exe w64\n"}) {
      EXPECT_NE(runs.find(tool), std::string::npos) << tool << runs;
    }
    EXPECT_EQ(runs.find("PASSWORD IN ENVIRONMENT"), std::string::npos) << runs;
    size_t signings = 0;
    // Both launchers are signed by the signer from w32, in one run each, which gives the count of
    // two. Searching on from at + 1 keeps the same entry from being found again.
    for (size_t at = runs.find("== osslsigncode.exe w32\n"); at != std::string::npos;
         at = runs.find("== osslsigncode.exe w32\n", at + 1)) {
      ++signings;
      // The first argument is the line after the entry's heading. Comparing five characters takes
      // in the line break, so a longer word that merely begins with "sign" does not pass.
      size_t first = runs.find('\n', at) + 1;
      EXPECT_EQ(runs.substr(first, 5), "sign\n") << runs.substr(at, 200);
    }
    EXPECT_EQ(signings, 2u) << runs;
    // Compared in both directions: a password file must be there for the protected certificate and
    // must be missing for the open one.
    EXPECT_EQ(runs.find("password file given") != std::string::npos, c.passwordFile) << runs;
    for (const char* exe : {"app.exe", "app-x64.exe"}) {
      EXPECT_EQ(std::system(("osslsigncode verify -CAfile " +
                             ShellQuote((folder_ / "cert.pem").string()) + " -in " +
                             ShellQuote((folder_ / "jars" / exe).string()) + " >/dev/null 2>&1")
                                .c_str()),
                0)
          << exe;
    }
  }
}

TEST_F(BuildCommandTest, BuildsBothLaunchersBesideTheJarFromRelativeNames) {
  // The name has two dots, and only the last part is an extension: tool.v2.jar gives tool.v2.exe,
  // not tool.exe.
  MakeJar("tool.v2.jar", "org.example.Tool");

  CommandResult r = Ostrelc("build jars/tool.v2.jar --x64");

  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out, "");
  EXPECT_TRUE(fs::is_regular_file(folder_ / "jars" / "tool.v2.exe"));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "jars" / "tool.v2-x64.exe"));
  // The launcher belongs beside the JAR, not in the folder from which the program was started with
  // a relative name.
  EXPECT_FALSE(fs::exists(folder_ / "tool.v2.exe"));
}

// The launcher and the project file are named after the JAR by the one rule the desktop app uses
// too, whatever the JAR's name or its folder's.
TEST_F(BuildCommandTest, NamesTheLauncherAndTheProjectFileAfterTheJarByOneRule) {
  MakeJar("app.jar", "org.example.App");
  int row = 0;
  for (const auto& c : testing_support::kTargetNameCases) {
    // The row number keeps the cases apart, so two of them with the same folder and similar names
    // cannot add to each other's files.
    fs::path place = folder_ / "named" / std::to_string(row++) / c.folder;
    fs::create_directories(place);
    fs::copy_file(folder_ / "jars" / "app.jar", place / c.jar);
    const std::string jar = ShellQuote((place / c.jar).string());

    CommandResult built = Ostrelc("build " + jar);
    CommandResult init = Ostrelc("init " + jar);

    EXPECT_EQ(built.exitCode, 0) << c.jar << ": " << built.err;
    EXPECT_EQ(init.exitCode, 0) << c.jar << ": " << init.err;
    std::string projectFile = c.exe;
    // The last four characters are the ".exe" of the launcher's name: app.exe becomes
    // app.ostrel.toml.
    projectFile.replace(projectFile.size() - 4, 4, ".ostrel.toml");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(place)) {
      if (!entry.is_directory()) names.insert(entry.path().filename().string());
    }
    // Comparing the whole set also catches a file too many, such as a forgotten temporary one, and
    // not just a missing or misnamed output.
    EXPECT_EQ(names, (std::set<std::string>{c.jar, c.exe, projectFile})) << c.jar;
  }
}

TEST_F(BuildCommandTest, FailuresGoToStandardErrorWithANonZeroExit) {
  MakeJar("library.jar", "");
  MakeJar("app.jar", "Main");
  WriteWholeFile(folder_ / "jars" / "broken.jar", "no zip");
  const std::string advice =
      "Please check that the path is correct, and the file is not locked or corrupted.\n";
  // The arguments name the JARs relative to folder_, but the messages are expected to hold full
  // paths.
  const std::string jars = folder_.string() + "/jars/";

  struct Case {
    const char* arguments;
    std::string errorText;  // the end of standard error
  } cases[] = {
      {"build jars/library.jar", "Unable to parse executable JAR file.\n"},
      {"build jars/broken.jar", "Unable to read from file: " + jars + "broken.jar\n" + advice},
      // The icon is named relative to the starting folder, not the JAR's; a missing one is
      // refused before any tool runs.
      {"build jars/app.jar --icon no.ico",
       "command line: --icon: no such file or folder: " + folder_.string() + "/no.ico\n"},
  };
  for (const Case& c : cases) {
    CommandResult r = Ostrelc(c.arguments);
    EXPECT_NE(r.exitCode, 0) << c.arguments;
    // The length is asserted first, because the subtraction in the next check would wrap round on
    // a shorter text.
    ASSERT_GE(r.err.size(), c.errorText.size()) << c.arguments << "\n" << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - c.errorText.size()), c.errorText) << c.arguments;
    EXPECT_EQ(r.out.find("Project generation failed."), std::string::npos) << c.arguments;
  }
  EXPECT_FALSE(fs::exists(folder_ / "jars" / "app.exe"));
}

}  // namespace

// A JAR whose manifest names a SplashScreen-Image gets it as bitmap 1, 32 bits a pixel; a splash
// bitmap of the project wins, and --no-jar-splash leaves the image out.
TEST(JarSplashBuild, TheManifestsImageBecomesBitmapOne) {
  struct Case {
    const char* name;
    const char* flags;
    const char* resource;  // wrestool's listing of bitmap 1, "" for none
  } cases[] = {
      {"from the manifest", "", "size=840]"},                 // 40 + 20 x 10 x 4
      {"own bitmap wins", "--splash own.bmp", "size=1240]"},  // 40 + 20 x 20 x 3, rows of 60
      {"switched off", "--no-jar-splash", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path folder = fs::path(OSTREL_BINARY_DIR) / "test-work" / "jar_splash" / c.name;
    // This test stands outside the fixture and has to clear its folder itself, so that no launcher
    // or listing of an earlier run is read.
    fs::remove_all(folder);
    fs::create_directories(folder / "content/art");
    // The PNG has an alpha channel and a space in its name. The 20 pixels of the other picture
    // take 60 bytes a row at 24 bits, a multiple of four already, so its rows need no padding.
    ASSERT_EQ(std::system(("convert -size 20x10 xc:'rgba(10,200,30,0.4)' PNG32:" +
                           ShellQuote((folder / "content/art/splash screen.png").string()) +
                           " && convert -size 20x20 xc:red -type TrueColor BMP3:" +
                           ShellQuote((folder / "own.bmp").string()))
                              .c_str()),
              0);
    // The manifest gives the entry's name inside the JAR: -C content below leaves that folder out,
    // so the image is packed as art/splash screen.png.
    WriteWholeFile(folder / "manifest.mf",
                   "Main-Class: demo.Main\nSplashScreen-Image: art/splash screen.png\n");
    std::string command = "cd " + ShellQuote(folder.string()) +
                          " && jar cfm app.jar manifest.mf -C content . && '" OSTREL_STAGE_DIR
                          "ostrelc' build app.jar " +
                          c.flags + " >out.txt 2>&1 && wrestool -l app.exe >resources.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder / "out.txt");
    std::string out = ReadWholeFile(folder / "out.txt");
    // The progress line must appear in both cases that end with a bitmap, whichever picture is
    // used, and must be missing when there is none.
    EXPECT_EQ(out.find("Processing splash screen ...") != std::string::npos, *c.resource != 0)
        << out;
    std::string bitmap;
    std::string listing = ReadWholeFile(folder / "resources.txt");
    // Type 2 is the bitmap type among Windows resources. The space at the end of the search text
    // keeps name 1 from matching 10 or 11. The size counts from the 40-byte information header on,
    // as a bitmap resource does not hold the 14-byte file header.
    size_t at = listing.find("--type=2 --name=1 ");
    if (at != std::string::npos) bitmap = listing.substr(at, listing.find('\n', at) - at);
    // When the listing has no such line, bitmap has stayed empty, which is just what the case
    // without a splash image expects.
    if (*c.resource == 0) {
      EXPECT_EQ(bitmap, "") << listing;
    } else {
      EXPECT_NE(bitmap.find(c.resource), std::string::npos) << listing;
    }
  }
}
