// The automatic class-data archive on the real runtime (version 11: the first start records the
// classes it loads, the launcher's background process dumps the archive after the application
// ended, and later starts map it). What the user sees never changes: output and exit code are
// those of java -jar on the same JAR, with the archive, without it, and when it is damaged.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/scratch_folder.h"
#include "windows_java.h"

namespace windows_java {
namespace {

using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// Loads a few hundred classes of the runtime, writes to both streams and ends through
// System.exit, so that the launcher never regains control after main. Its string of mixed types
// makes version 11 generate a class that a class list leaves out, and that it would name on
// standard output while it records one.
const char kSharingMain[] =
    "package demo; import java.util.*; import java.util.stream.*;\n"
    "public class Main { public static void main(String[] a) {\n"
    "  List<String> words = Stream.of(\"b\", \"a\", \"c\").sorted().collect(Collectors.toList());\n"
    "  System.out.println(String.format(\"%s %d\", words, words.size()));\n"
    "  int x = a.length, y = x + 1; long z = y * 3L; double d = z / 2.0; char c = (char) ('a' + "
    "x);\n"
    "  System.out.println(\"n \" + x + \" \" + y + \" \" + z + \" \" + d + \" \" + c + \" \" + (x "
    "> 0));\n"
    "  System.err.println(\"args \" + Arrays.toString(a));\n"
    "  System.exit(3); } }";

// The folder is the prefix's, one for all scenarios: they share its lock (see the build file).
class ClassSharingSharedPrefix : public RealJava {
 protected:
  void SetUp() override {
    RealJava::SetUp();
    class_data_sharing_ = true;
  }

  static fs::path Cache() { return ClassDataFolder(); }

  // The archive's name (with ".jsa") of a start that recorded one, from its log.
  static std::string Recorded(const Result& run) {
    const std::string label = "cds recording class list ";
    size_t at = run.log.find(label);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no class list recorded:\n" << run.log;
      return "";
    }
    size_t end = run.log.find('\n', at);
    std::string path = run.log.substr(at + label.size(), end - at - label.size());
    return path.substr(path.rfind('\\') + 1, 33) + ".jsa";
  }

  // Waits for the background process to put the archive `name` in place and take the class list
  // away. The wait is bounded and its length reported; nothing is started again.
  // The path the launcher names the file `name` of the folder by.
  static std::string CachePath(const std::string& name) {
    return "C:\\users\\" +
           Cache().parent_path().parent_path().parent_path().parent_path().filename().string() +
           "\\AppData\\Local\\Korvane Ostrel\\cds\\" + name;
  }

  static bool AwaitArchive(const std::string& name) {
    auto start = std::chrono::steady_clock::now();
    const std::string stem = name.substr(0, 33);
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(180)) {
      bool listed = false;
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(Cache(), error)) {
        std::string file = entry.path().filename().string();
        if (file.rfind(stem + ".", 0) == 0 && file != name &&
            file.find(".classlist") != std::string::npos)
          listed = true;
      }
      if (!listed && fs::exists(Cache() / name)) {
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("archive after %lld ms\n", static_cast<long long>(waited.count()));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ADD_FAILURE() << "no archive " << name << " in " << Cache() << " after 180 s";
    return false;
  }

  void MakeApp(const std::string& extra = "") {
    ASSERT_NO_FATAL_FAILURE(
        MakeJar(app_ / "app.jar", "Main-Class: demo.Main\n",
                {{"demo/Main.java", kSharingMain},
                 {"demo/Extra.java", "package demo; class Extra {" + extra + "}"}}));
  }
};

void ExpectSameAs(const Result& java, const Result& launcher, const std::string& what) {
  EXPECT_EQ(launcher.code, java.code) << what << "\n" << Describe(launcher);
  EXPECT_EQ(launcher.out, java.out) << what << "\n" << Describe(launcher);
  EXPECT_EQ(launcher.err, java.err) << what << "\n" << Describe(launcher);
}

TEST_F(ClassSharingSharedPrefix, FirstStartRecordsThenTheArchiveIsMappedWithTheSameOutput) {
  ASSERT_NO_FATAL_FAILURE(MakeApp());
  Generate(kConsole64);
  Result java = Java({"-jar", WinPath(app_ / "app.jar"), "x y"});
  ASSERT_EQ(java.code, 3) << Describe(java);

  Result first = Start(app_ / "app.exe", {"x y"}, {JavaHomeEnv()});
  ExpectSameAs(java, first, "the start that records the class list");
  EXPECT_TRUE(Has(first.log, "cds recording class list ")) << first.log;
  EXPECT_FALSE(Has(first.log, "-Xshare")) << first.log;
  std::string archive = Recorded(first);
  ASSERT_TRUE(AwaitArchive(archive));

  Result mapped = Start(app_ / "app.exe", {"x y"}, {JavaHomeEnv()});
  ExpectSameAs(java, mapped, "the start that maps the archive");
  const std::string path = CachePath(archive);
  EXPECT_TRUE(mapped.Logged("jvm option -XX:SharedArchiveFile=" + path)) << mapped.log;
  EXPECT_TRUE(mapped.Logged("jvm option -Xshare:auto")) << mapped.log;
  EXPECT_TRUE(mapped.Logged("cds mapped " + path)) << mapped.log;

  // The user's own setting wins: no archive is given, the output is the same.
  WriteWholeFile(app_ / "app.vmoptions", "-Xshare:off\n");
  Result off = Start(app_ / "app.exe", {"x y"}, {JavaHomeEnv()});
  ExpectSameAs(java, off, "sharing turned off by the user");
  EXPECT_TRUE(off.Logged("cds off (set by an option) -Xshare:off")) << off.log;
  EXPECT_FALSE(Has(off.log, "SharedArchiveFile")) << off.log;
}

// -verbose:class shows where each class came from: the JAR on the first start, the archive on
// the next. (Version 11 maps application classes only from a class path without blanks: one
// it gives in URL form, "app%20folder", no longer matches what the archive recorded, and only
// the runtime's own classes come from the archive. The launcher lies in a folder without.)
TEST_F(ClassSharingSharedPrefix, ClassesComeFromTheArchiveOnceItIsThere) {
  const fs::path folder = dir_ / "plain";
  ASSERT_NO_FATAL_FAILURE(
      MakeJar(folder / "app.jar", "Main-Class: demo.Main\n", {{"demo/Main.java", kSharingMain}}));
  Generate(std::string(kConsole64) + "[jvm]\noptions = [\"-verbose:class\"]\n", 0,
           folder / "app.ostrel.toml");
  Result first = Start(folder / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_EQ(first.code, 3) << Describe(first);
  EXPECT_TRUE(Has(first.out, "demo.Main source: file:")) << first.out.substr(0, 2000);
  ASSERT_TRUE(AwaitArchive(Recorded(first)));
  Result mapped = Start(folder / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_EQ(mapped.code, 3) << Describe(mapped);
  EXPECT_TRUE(Has(mapped.out, "demo.Main source: shared objects file")) << mapped.out;
  EXPECT_TRUE(Has(mapped.out, "java.lang.Object source: shared objects file")) << mapped.out;
}

TEST_F(ClassSharingSharedPrefix, AChangedJarGetsANewArchiveAndTheOldOneGoes) {
  ASSERT_NO_FATAL_FAILURE(MakeApp());
  Generate(kConsole64);
  std::string old = Recorded(Start(app_ / "app.exe", {}, {JavaHomeEnv()}));
  ASSERT_TRUE(AwaitArchive(old));

  ASSERT_NO_FATAL_FAILURE(MakeApp("int changed;"));
  Result changed = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_EQ(changed.code, 3) << Describe(changed);
  EXPECT_TRUE(changed.Logged("cds removed " + CachePath(old))) << changed.log;
  std::string renewed = Recorded(changed);
  ASSERT_TRUE(AwaitArchive(renewed));
  EXPECT_NE(renewed, old);
  EXPECT_EQ(renewed.substr(0, 16), old.substr(0, 16)) << "the same launcher and runtime";
  EXPECT_FALSE(fs::exists(Cache() / old));
  Result mapped = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_TRUE(mapped.Logged("cds mapped " + CachePath(renewed))) << mapped.log;
}

// The runtime checks the size and time of every JAR it reaches, also one that a class-path JAR
// names in its Class-Path: lib.jar is on the launcher's class path, lib2.jar, which holds the
// application, only in lib.jar's manifest, and the archive's name does not cover it. Each change
// of lib2.jar (here its time, set days ahead) costs one start without the archive and one new
// archive under the same name; it never gives up on the name, as an archive rejected again right
// after it was made would. (The JARs lie in a folder without a blank: in one with, version 11
// rejects nothing for such a change.)
TEST_F(ClassSharingSharedPrefix, AJarNamedOnlyInAManifestMayChangeAgainAndAgain) {
  const fs::path folder = dir_ / "plain";
  ASSERT_NO_FATAL_FAILURE(
      MakeJar(folder / "lib2.jar", "Created-By: test\n", {{"demo/Main.java", kSharingMain}}));
  ASSERT_NO_FATAL_FAILURE(MakeJar(folder / "lib.jar", "Class-Path: lib2.jar\n",
                                  {{"demo/Extra.java", "package demo; class Extra {}"}}));
  ASSERT_NO_FATAL_FAILURE(MakeJar(folder / "app.jar",
                                  "Main-Class: demo.Main\nClass-Path: lib.jar\n",
                                  {{"demo/App.java", "package demo; class App {}"}}));
  Generate(kConsole64, 0, folder / "app.ostrel.toml");
  Result java = Java({"-jar", WinPath(folder / "app.jar")});
  ASSERT_EQ(java.code, 3) << Describe(java);
  std::string archive = Recorded(Start(folder / "app.exe", {}, {JavaHomeEnv()}));
  ASSERT_TRUE(AwaitArchive(archive));
  const std::string path = CachePath(archive);
  Result mapped = Start(folder / "app.exe", {}, {JavaHomeEnv()});
  ASSERT_TRUE(mapped.Logged("cds mapped " + path)) << mapped.log;
  EXPECT_FALSE(Has(mapped.log, "lib2.jar")) << "lib2.jar is on the class path\n" << mapped.log;

  for (int change = 1; change <= 2; ++change) {
    SCOPED_TRACE("change " + std::to_string(change));
    fs::last_write_time(folder / "lib2.jar",
                        fs::file_time_type::clock::now() + std::chrono::hours(48 * change));
    Result rejected = Start(folder / "app.exe", {}, {JavaHomeEnv()});
    ExpectSameAs(java, rejected, "a JAR changed behind the archive");
    EXPECT_TRUE(rejected.Logged("cds rejected " + path)) << rejected.log;
    Result again = Start(folder / "app.exe", {}, {JavaHomeEnv()});
    ExpectSameAs(java, again, "the start after the rejection");
    ASSERT_EQ(Recorded(again), archive) << again.log;
    ASSERT_TRUE(AwaitArchive(archive));
    Result remapped = Start(folder / "app.exe", {}, {JavaHomeEnv()});
    ExpectSameAs(java, remapped, "the new archive");
    EXPECT_TRUE(remapped.Logged("cds mapped " + path)) << remapped.log;
    EXPECT_TRUE(
        remapped.Logged("cds rejection cleared " + path.substr(0, path.size() - 4) + ".rejected"))
        << remapped.log;
  }
  EXPECT_FALSE(fs::exists(Cache() / (archive.substr(0, 33) + ".failed")));
}

// A damaged archive costs nothing: the runtime rejects it (-Xshare:auto), the output is that of
// java -jar, and the launcher deletes it so that the next start makes a new one. One whose start
// is not even an archive's is never given to the runtime.
TEST_F(ClassSharingSharedPrefix, ADamagedArchiveGivesANormalStartAndIsMadeAgain) {
  ASSERT_NO_FATAL_FAILURE(MakeApp());
  Generate(kConsole64);
  Result java = Java({"-jar", WinPath(app_ / "app.jar")});
  std::string archive = Recorded(Start(app_ / "app.exe", {}, {JavaHomeEnv()}));
  ASSERT_TRUE(AwaitArchive(archive));
  const fs::path file = Cache() / archive;
  const std::string path = CachePath(archive);

  // The magic number kept, the header behind it wiped.
  std::string bytes = ReadWholeFile(file.string());
  ASSERT_GT(bytes.size(), 4096u);
  std::fill(bytes.begin() + 4, bytes.begin() + 4096, '\0');
  WriteWholeFile(file.string(), bytes);
  Result rejected = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  ExpectSameAs(java, rejected, "a damaged archive");
  EXPECT_TRUE(rejected.Logged("cds rejected " + path)) << rejected.log;
  EXPECT_FALSE(fs::exists(file));

  Result again = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  ExpectSameAs(java, again, "the start after the rejection");
  EXPECT_EQ(Recorded(again), archive);
  ASSERT_TRUE(AwaitArchive(archive));

  // Cut short: not even the magic number.
  WriteWholeFile(file.string(), "\xa2");
  Result cut = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  ExpectSameAs(java, cut, "an archive cut short");
  EXPECT_TRUE(cut.Logged("cds damaged " + path)) << cut.log;
  EXPECT_FALSE(Has(cut.log, "SharedArchiveFile")) << cut.log;
  EXPECT_TRUE(AwaitArchive(archive)) << "the helper ends before the next scenario";
}

// The folder must be the user's own: a link in its place is refused and the application starts
// as it would without an archive, writing nothing where the link leads.
TEST_F(ClassSharingSharedPrefix, ACacheFolderThatIsALinkIsRefused) {
  ASSERT_NO_FATAL_FAILURE(MakeApp());
  Generate(kConsole64);
  Result java = Java({"-jar", WinPath(app_ / "app.jar")});
  // The prefix's own folder is put aside and back: the scenarios of this suite share a lock.
  const fs::path kept = Cache().string() + ".kept";
  struct Restore {
    fs::path folder, kept;
    ~Restore() {
      std::error_code error;
      fs::remove_all(folder, error);
      if (fs::exists(kept)) fs::rename(kept, folder, error);
    }
  } restore{Cache(), kept};
  fs::remove_all(kept);
  if (fs::exists(Cache())) fs::rename(Cache(), kept);
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directories(Cache().parent_path());
  fs::create_directory_symlink(dir_ / "elsewhere", Cache());
  Result linked = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  ExpectSameAs(java, linked, "a link in the folder's place");
  EXPECT_TRUE(linked.Logged("cds off The folder is a link or not a folder.")) << linked.log;
  EXPECT_FALSE(Has(linked.log, "-XX:")) << linked.log;
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));

  // A folder made outside wine, open to everyone: its files could be anyone's.
  fs::remove(Cache());
  fs::create_directories(Cache());
  fs::permissions(Cache(), fs::perms::all);
  Result open = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  ExpectSameAs(java, open, "a folder open to others");
  EXPECT_TRUE(open.Logged("cds off The folder is open to other users.")) << open.log;
}

// class_data_sharing = "off" leaves the start as it was.
TEST_F(ClassSharingSharedPrefix, OffLeavesTheStartAlone) {
  ASSERT_NO_FATAL_FAILURE(MakeApp());
  Generate(std::string(kConsole64) + "[jvm]\nclass_data_sharing = \"off\"\n");
  Result off = Start(app_ / "app.exe", {}, {JavaHomeEnv()});
  EXPECT_EQ(off.code, 3) << Describe(off);
  EXPECT_TRUE(off.Logged("config 1044 0")) << off.log;
  EXPECT_TRUE(off.Logged("cds off The configuration turns it off.")) << off.log;
  EXPECT_FALSE(Has(off.log, "cds folder")) << off.log;
  EXPECT_FALSE(Has(off.log, "-XX:")) << off.log;
}

}  // namespace
}  // namespace windows_java
