#include "input/embedded_jars.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "project/console.h"
#include "project/failure.h"
#include "project/project.h"
#include "rule_cases.h"
#include "testing/bytes.h"
#include "testing/scratch_folder.h"

namespace {

using testing_support::CurrentFolderGuard;
using testing_support::ReadWholeFile;
using testing_support::ScratchFolder;

// 2021-01-01 00:00:00.5 UTC as a Windows file time: (1609459200 s + 11644473600 s) * 10^7
// + 5,000,000.
constexpr uint64_t kKnownTicks = 132539328005000000ull;

void SetKnownTime(const std::string& path) {
  timespec times[2] = {{1609459200, 500000000}, {1609459200, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

using testing_support::U32;
using testing_support::U64;

// One archive entry as the launcher reads it.
std::string Entry(const std::string& name, const std::string& contents) {
  return name + std::string(1, '\0') + U64(kKnownTicks) +
         U32(static_cast<uint32_t>(contents.size())) + contents;
}

struct RecordingConsole : LineConsole {
  void AddLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

std::vector<std::string> Items(std::string text, const char* delimiters) {
  std::vector<std::string> items;
  char* cursor = nullptr;
  for (char* item = next_item(text.data(), delimiters, &cursor); item != nullptr;
       item = next_item(nullptr, delimiters, &cursor)) {
    items.push_back(item);
  }
  EXPECT_EQ(cursor, nullptr);
  return items;
}

TEST(NextItem, SkipsRunsOfDelimitersAndYieldsNoEmptyItems) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"a.jar;;b.jar|", {"a.jar", "b.jar"}},
      {"|a||b|", {"a", "b"}},
      {";;|;", {}},
      {"", {}},
      {"single", {"single"}},
      {"with space.jar;x", {"with space.jar", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.text, ";|"), c.items) << c.text;
}

TEST(NextItem, CutsTheTextInPlace) {
  char text[] = "a;b";
  char* cursor = nullptr;
  char* first = next_item(text, ";", &cursor);
  EXPECT_EQ(first, text);
  EXPECT_EQ(text[1], '\0');
  EXPECT_STREQ(next_item(nullptr, ";", &cursor), "b");
  EXPECT_EQ(next_item(nullptr, ";", &cursor), nullptr);
}

TEST(GrowableAppend, GrowsByAtLeast1024BytesAndKeepsTheText) {
  growable_t list;
  growable_append(&list, nullptr);
  growable_append(&list, "");
  EXPECT_EQ(list.text, nullptr);

  growable_append(&list, "a.jar;");
  EXPECT_EQ(list.capacity, 1024u);
  std::string expected = "a.jar;";
  // Fill up to exactly capacity - 1 bytes: still no growth.
  std::string filler(1024 - 1 - expected.size(), 'x');
  growable_append(&list, filler.c_str());
  expected += filler;
  EXPECT_EQ(list.capacity, 1024u);
  growable_append(&list, "y");
  expected += "y";
  EXPECT_EQ(list.capacity, 2048u);
  // A long text grows the buffer by four times its length.
  std::string long_text(1100, 'z');
  growable_append(&list, long_text.c_str());
  expected += long_text;
  EXPECT_EQ(list.capacity, 2048u + 4400u);
  EXPECT_EQ(list.length, expected.size());
  EXPECT_EQ(std::string(list.text), expected);
  std::free(list.text);

  growable_t first_long;
  growable_append(&first_long, std::string(300, 'q').c_str());
  EXPECT_EQ(first_long.capacity, 1200u);
  std::free(first_long.text);
}

TEST(ClassifyPath, TellsFilesFoldersAndMissingPaths) {
  ScratchFolder scratch;
  std::string file = scratch.Write("a.jar", "x");
  std::string folder = scratch.MakeFolder("libs");
  std::string percentFolder = scratch.MakeFolder("100%s");
  ASSERT_EQ(symlink(folder.c_str(), scratch.Path("link").c_str()), 0);
  EXPECT_EQ(classify_path(file.c_str()), path_file);
  EXPECT_EQ(classify_path(folder.c_str()), path_folder);
  EXPECT_EQ(classify_path(scratch.Path("link").c_str()), path_folder);
  EXPECT_EQ(classify_path(scratch.Path("none.jar").c_str()), path_missing);
  // A percent sign makes a file without looking, even for a folder or a missing path.
  EXPECT_EQ(classify_path(percentFolder.c_str()), path_file);
  EXPECT_EQ(classify_path(scratch.Path("gone%.jar").c_str()), path_file);
}

// What a folder holds is packed, reported as left out, or stops the build: nothing is lost
// without a word.
TEST(CollectEmbeddedJars, ReportsWhatIsLeftOutAndRefusesWhatCannotBeRead) {
  ScratchFolder scratch;
  CurrentFolderGuard here(scratch.path());
  scratch.Write("libs/a.jar", "");
  scratch.Write("libs/readme.txt", "");
  scratch.Write("flat/x;y.jar", "");
  scratch.Write("loop/b.jar", "");
  scratch.MakeFolder("loop/sub");
  ASSERT_EQ(symlink("..", scratch.Path("loop/sub/up").c_str()), 0);
  // A folder deeper than a path may be long cannot be listed, even by root.
  std::filesystem::create_directories(scratch.Path("deep"));
  {
    std::string command = "cd " + scratch.Path("deep") + " && for i in $(seq 25); do mkdir " +
                          std::string(200, 'd') + " && cd -P " + std::string(200, 'd') +
                          " || exit 9; done";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  struct Case {
    const char* list;
    std::vector<std::string> files;
    std::vector<std::string> skipped;
    std::string refusal;  // a part of the refusal; empty: none
  };
  const Case cases[] = {
      {"libs", {"libs/a.jar"}, {"libs/readme.txt: not a .jar or .zip file"}, ""},
      // ";" is a character of a name like any other.
      {"flat|flat/x;y.jar", {"flat/x;y.jar", "flat/x;y.jar"}, {}, ""},
      {"loop",
       {"loop/b.jar"},
       {"loop/sub/up: a link back to loop, whose files are taken once"},
       ""},
      {"libs|missing.jar",
       {},
       {"libs/readme.txt: not a .jar or .zip file"},
       "missing.jar: no such file or folder"},
      {"deep", {}, {}, ": the folder cannot be read: File name too long"},
  };
  for (const Case& c : cases) {
    EmbeddedFiles found = CollectEmbeddedJars(c.list);
    EXPECT_EQ(found.files, c.files) << c.list;
    EXPECT_EQ(found.skipped, c.skipped) << c.list;
    EXPECT_NE(found.refusal.find(c.refusal), std::string::npos) << c.list << ": " << found.refusal;
    EXPECT_EQ(found.refusal.empty(), c.refusal.empty()) << c.list << ": " << found.refusal;
  }
  std::system(("rm -rf " + scratch.Path("deep")).c_str());
}

TEST(ArchiveEntryName, TakesTheNameFromTheLastSeparatorWrittenAsBackslash) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"app.jar", "app.jar"},
      {"./app.jar", "\\app.jar"},
      {"libs//a.jar", "\\a.jar"},
      {"/abs/lib/b.zip", "\\b.zip"},
      // A backslash inside a file name ends the folder part too, as it would on Windows, so no
      // folder part ever reaches the name the launcher extracts to.
      {"libs/..\\..\\evil.jar", "\\evil.jar"},
      {"plain\\name.jar", "\\name.jar"},
  };
  for (const Case& c : cases) EXPECT_EQ(archive_entry_name(c.path), c.name) << c.path;
}

class GenerateJarsTest : public ::testing::Test {
 protected:
  // Writes a file below the scratch folder with the known modification time.
  void File(const std::string& name, const std::string& contents) {
    SetKnownTime(scratch_.Write(name, contents));
  }
  std::string Archive() const { return ReadWholeFile(archive_); }

  ScratchFolder scratch_;
  std::string archive_ = scratch_.Path("archive.bin");
  Project project_;
  RecordingConsole console_;
};

TEST_F(GenerateJarsTest, PacksListedFilesAndScannedFoldersByteForByte) {
  File("a.jar", "AAAA");
  File("b.jar", "B");
  File("empty.jar", "");
  File("d1/one.jar", "one");
  File("d2/two.jar", "two");
  // Only one matching file per folder, so the system's listing order cannot change the result.
  File("upper/APP.JAR", "upper");
  File("upper/app.jar.bak", "not packed");
  File("mixed/lib.Zip", "zip");
  File("mixed/readme.txt", "not packed");
  File("nested/x.jar/inner.jar", "inner");
  File("slash/s.jar", "slash");
  File("semi/x;y.jar", "semicolon");
  CurrentFolderGuard here(scratch_.path());

  project_.EmbeddedJars =
      "a.jar||b.jar|empty.jar|d1/one.jar|d2/two.jar|upper|mixed|nested|slash/|semi";
  ASSERT_TRUE(project_.GenerateJars(archive_, &console_));

  std::string expected = U32(10) + Entry("a.jar", "AAAA") + Entry("b.jar", "B") +
                         Entry("empty.jar", "") + Entry("\\one.jar", "one") +
                         Entry("\\two.jar", "two") + Entry("\\APP.JAR", "upper") +
                         Entry("\\lib.Zip", "zip") + Entry("\\inner.jar", "inner") +
                         Entry("\\s.jar", "slash") + Entry("\\x;y.jar", "semicolon");
  EXPECT_EQ(Archive(), expected);
  // Each file is announced by the path it was listed or found under; a folder given with a
  // trailing separator keeps it, so its files show a doubled one.
  std::vector<std::string> attached = {
      "Attaching a.jar ...",         "Attaching b.jar ...",
      "Attaching empty.jar ...",     "Attaching d1/one.jar ...",
      "Attaching d2/two.jar ...",    "Attaching upper/APP.JAR ...",
      "Attaching mixed/lib.Zip ...", "Attaching nested/x.jar/inner.jar ...",
      "Attaching slash//s.jar ...",  "Attaching semi/x;y.jar ...",
  };
  EXPECT_EQ(console_.lines, attached);
}

TEST_F(GenerateJarsTest, TheCurrentFolderPacksItsFilesUnderBackslashNames) {
  File("app/app.jar", "app");
  File("app/notes.txt", "no");
  CurrentFolderGuard here(scratch_.Path("app"));
  project_.EmbeddedJars = ".";
  ASSERT_TRUE(project_.GenerateJars(archive_, nullptr));
  EXPECT_EQ(Archive(), U32(1) + Entry("\\app.jar", "app"));
}

TEST_F(GenerateJarsTest, FoldersWithoutArchivesGiveNoArchiveFile) {
  File("docs/readme.txt", "x");
  File("docs/deep/jar", "name too short to match");
  File("docs/deep/.jar.txt", "x");
  scratch_.MakeFolder("empty");
  CurrentFolderGuard here(scratch_.path());
  project_.EmbeddedJars = "docs|empty|";
  EXPECT_FALSE(project_.GenerateJars(archive_, &console_));
  EXPECT_FALSE(std::filesystem::exists(archive_));
  EXPECT_TRUE(console_.lines.empty());
}

TEST_F(GenerateJarsTest, ListFailuresNameTheEntryBeforeAnythingIsWritten) {
  CurrentFolderGuard here(scratch_.path());
  File("a.jar", "A");

  project_.EmbeddedJars = "";
  try {
    project_.GenerateJars(archive_, nullptr);
    FAIL() << "an empty list was accepted";
  } catch (const CppException& e) {
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(static_cast<const FileReadException&>(e).fileName, "Invalid CLASSPATH");
  }

  project_.EmbeddedJars = "a.jar|missing.jar";
  try {
    project_.GenerateJars(archive_, nullptr);
    FAIL() << "a missing entry was accepted";
  } catch (const CppException& e) {
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(static_cast<const FileReadException&>(e).fileName, "missing.jar");
  }
  EXPECT_FALSE(std::filesystem::exists(archive_));
}

TEST_F(GenerateJarsTest, AFileThatCannotBeOpenedFailsAtLine581AfterItsLine) {
  CurrentFolderGuard here(scratch_.path());
  File("a.jar", "A");
  scratch_.MakeFolder("100%.jar");  // a folder, taken for a file because of its percent sign
  project_.EmbeddedJars = "a.jar|100%.jar";
  try {
    project_.GenerateJars(archive_, &console_);
    FAIL() << "a folder was packed as a file";
  } catch (const CppException& e) {
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.line, 581);
    EXPECT_STREQ(e.location, "Project::GenerateJars");
    EXPECT_EQ(static_cast<const Win32Exception&>(e).errorCode, static_cast<uint32_t>(EISDIR));
  }
  ASSERT_EQ(console_.lines.size(), 2u);
  EXPECT_EQ(console_.lines[1], "Attaching 100%.jar ...");
}

TEST_F(GenerateJarsTest, AFileTooLargeForTheSizeFieldIsRefusedBeforeItsEntry) {
  CurrentFolderGuard here(scratch_.path());
  std::string big = scratch_.Path("big.jar");
  int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Sparse: 4 GiB of size without 4 GiB of disk.
  ASSERT_EQ(ftruncate(fd, 0x100000000ll), 0);
  close(fd);
  project_.EmbeddedJars = "big.jar";
  try {
    project_.GenerateJars(archive_, nullptr);
    FAIL() << "a file of 4 GiB was packed";
  } catch (const CppException& e) {
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.line, 595);
    EXPECT_EQ(static_cast<const Win32Exception&>(e).errorCode, static_cast<uint32_t>(EFBIG));
  }
  // Only the entry count was written: no name, time, wrong size or contents of the big file.
  EXPECT_EQ(Archive(), U32(1));
}

TEST_F(GenerateJarsTest, AnArchiveThatCannotBeWrittenNamesTheArchive) {
  CurrentFolderGuard here(scratch_.path());
  File("a.jar", std::string(10000, 'a'));
  project_.EmbeddedJars = "a.jar";
  // A folder that does not exist (cannot be created), and a disk that is full (written, but the
  // bytes never arrive): both must fail rather than leave an archive that passes for good.
  for (const std::string& archive :
       {scratch_.Path("no/such/folder/archive"), std::string("/dev/full")}) {
    try {
      project_.GenerateJars(archive, nullptr);
      ADD_FAILURE() << archive << " was reported as written";
    } catch (const CppException& e) {
      EXPECT_EQ(e.kind, 2) << archive;
      EXPECT_EQ(static_cast<const FileWriteException&>(e).fileName, archive);
    }
  }
}

// The failure of packing the list: the text of the InputRefused it raised, or "".
std::string Refusal(const Project& project, const std::string& archive) {
  try {
    project.GenerateJars(archive, nullptr);
  } catch (const InputRefused& failure) {
    return failure.message;
  }
  return "";
}

// A folder's files are named only when the archive is packed: a name a launcher would refuse at
// every start is refused there, before anything is written, as the launcher's shared cases say.
TEST_F(GenerateJarsTest, ScannedNamesTheLauncherRefusesStopThePacking) {
  CurrentFolderGuard here(scratch_.path());
  File("ok.jar", "ok");
  for (const rule_cases::EmbeddedName& c : rule_cases::EmbeddedNames()) {
    std::string lower = c.name;
    for (char& letter : lower) letter = static_cast<char>(std::tolower(letter));
    // The folder scan takes .jar and .zip files; the others are given by name in the project.
    bool scanned = lower.size() > 4 && (lower.ends_with(".jar") || lower.ends_with(".zip"));
    if (c.extracted || !scanned || c.name.find('/') != std::string::npos || c.name.size() > 255) {
      continue;
    }
    const std::string shown = ::testing::PrintToString(c.name);
    File("scanned/" + c.name, "PK");
    project_.EmbeddedJars = "ok.jar|scanned";
    EXPECT_EQ(Refusal(project_, archive_)
                  .rfind("embed.jars: scanned/" + c.name +
                             ": the launcher cannot extract a file named \"" + c.name + "\": ",
                         0),
              0u)
        << shown;
    EXPECT_FALSE(std::filesystem::exists(archive_)) << shown;
    std::filesystem::remove_all(scratch_.Path("scanned"));
  }
}

TEST_F(GenerateJarsTest, ScannedFilesTheLauncherWouldExtractAsOneStopThePacking) {
  CurrentFolderGuard here(scratch_.path());
  for (const rule_cases::EmbeddedNameSet& c : rule_cases::EmbeddedNameSets()) {
    const std::string shown = ::testing::PrintToString(c.names);
    std::string list;
    for (size_t i = 0; i < c.names.size(); ++i) {
      File("set/" + std::to_string(i) + "/" + c.names[i], "PK");
      list += (i > 0 ? "|set/" : "set/") + std::to_string(i);
    }
    project_.EmbeddedJars = list;
    std::string refusal = Refusal(project_, archive_);
    if (c.refused == std::string::npos) {
      EXPECT_EQ(refusal, "") << shown;
    } else {
      EXPECT_EQ(
          refusal.rfind(
              "embed.jars: set/" + std::to_string(c.refused) + "/" + c.names[c.refused] + ": ", 0),
          0u)
          << shown << ": " << refusal;
      EXPECT_FALSE(std::filesystem::exists(archive_)) << shown;
    }
    std::filesystem::remove_all(scratch_.Path("set"));
    std::filesystem::remove(archive_);
  }
  // One file given twice, by two paths.
  File("lib.jar", "PK");
  project_.EmbeddedJars = "lib.jar|./lib.jar";
  EXPECT_EQ(Refusal(project_, archive_),
            "embed.jars: ./lib.jar: has the same name as lib.jar (letter case aside), and the "
            "launcher extracts both into one folder");
}

}  // namespace
