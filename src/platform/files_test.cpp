/*
 * Runs the platform file functions against real files, folders and links in a scratch folder, made
 * anew by each test. Expected values are POSIX ones: errno codes, inode identity and names in
 * which letter case counts. Links are made with direct system calls and asserted, since the checks
 * after them mean nothing without them.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "testing/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

TEST(InputFile, ReadsTimeSizeAndBytes) {
  ScratchFolder scratch;
  std::string path = scratch.Write("a.jar", "hello");
  // 1970-01-01 00:00:01.000000123 UTC: 11644473601 s after 1601, the nanoseconds cut to 100 ns.
  timespec times[2] = {{1, 123}, {1, 123}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  auto file = platform::InputFile::Open(path);
  ASSERT_TRUE(file);
  uint64_t ticks = 0;
  ASSERT_TRUE(file->LastWriteTime(ticks));
  // 11644473601 s * 10000000 ticks + 123 / 100 = 1 tick. The odd last digit shows that the
  // fraction of a second is kept.
  EXPECT_EQ(ticks, 116444736010000001ull);
  uint64_t size = 0;
  ASSERT_TRUE(file->Size(size));
  EXPECT_EQ(size, 5u);
  char buffer[16];
  // Three of the five bytes, then the two left although 16 are asked for, then 0 for the end: a
  // short read is not an error.
  EXPECT_EQ(file->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 2);
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0);
}

TEST(InputFile, RefusesMissingFilesAndFoldersWithTheSystemsError) {
  ScratchFolder scratch;
  struct Case {
    std::string path;
    uint32_t error;
  };
  const Case cases[] = {
      {scratch.Path("missing.jar"), ENOENT},
      {scratch.MakeFolder("folder.jar"), EISDIR},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(platform::InputFile::Open(c.path)) << c.path;
    // Has to follow Open directly: the code is errno, which a later system call may overwrite. For
    // a folder the open itself succeeds, and Open sets EISDIR after closing it again.
    EXPECT_EQ(platform::LastError(), c.error) << c.path;
  }
}

TEST(EnumerateFolder, ListsEveryEntryOnceWithItsKind) {
  ScratchFolder scratch;
  scratch.Write("top/a.jar", "");
  scratch.Write("top/.hidden.zip", "");
  scratch.MakeFolder("top/sub");
  // A link's kind comes from its target: "linked" leads to sub and counts as a folder, while
  // "dangling" leads nowhere and counts as a file.
  ASSERT_EQ(symlink("sub", scratch.Path("top/linked").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", scratch.Path("top/dangling").c_str()), 0);

  std::vector<std::pair<std::string, bool>> seen;
  uint32_t result = platform::EnumerateFolder(
      scratch.Path("top"),
      [&](const std::string& name, bool isFolder) { seen.emplace_back(name, isFolder); });
  EXPECT_EQ(result, 0u);
  // The system's order is not fixed, so the names are sorted before comparing. Comparing whole
  // lists also catches duplicates and a stray "." or "..".
  std::sort(seen.begin(), seen.end());
  std::vector<std::pair<std::string, bool>> expected = {
      {".hidden.zip", false}, {"a.jar", false}, {"dangling", false},
      {"linked", true},       {"sub", true},
  };
  EXPECT_EQ(seen, expected);

  // A folder that cannot be opened gives its error before the visitor is called at all.
  bool visited = false;
  EXPECT_EQ(platform::EnumerateFolder(scratch.Path("none"),
                                      [&](const std::string&, bool) { visited = true; }),
            static_cast<uint32_t>(ENOENT));
  EXPECT_FALSE(visited);
}

TEST(DeleteFile, RemovesAFileAndReportsAMissingOne) {
  ScratchFolder scratch;
  std::string path = scratch.Write("x.rc", "x");
  EXPECT_TRUE(platform::DeleteFile(path));
  // The name is gone by now, so the same call reports failure.
  EXPECT_FALSE(platform::DeleteFile(path));
}

// Two settings that name one file, however each is written: links, hard links, "." and "..", a
// folder reached through a link, and names not yet taken in one folder.
TEST(SameFile, SeesThroughEveryWayOfNamingOneFile) {
  ScratchFolder scratch;
  std::string file = scratch.Write("dir/app.jar", "x");
  scratch.Write("dir/other.jar", "y");
  // Has to exist although nothing is put in it: the system walks through "sub" to resolve
  // "sub/..", and without it those paths would name nothing.
  scratch.MakeFolder("dir/sub");
  ASSERT_EQ(symlink("app.jar", scratch.Path("dir/soft.jar").c_str()), 0);
  ASSERT_EQ(link(file.c_str(), scratch.Path("dir/hard.jar").c_str()), 0);
  ASSERT_EQ(symlink("dir", scratch.Path("linked").c_str()), 0);
  struct Case {
    std::string a;
    bool followA;
    std::string b;
    bool same;
  };
  // Ends in a slash, so names are appended to it directly.
  const std::string d = scratch.Path("dir/");
  // Existing files compare by device and inode, names not yet taken by their folder's identity
  // plus the name. Where the folder "none" is missing too, only the normalised full path is left,
  // which makes "none/./a.exe" equal "none/a.exe".
  const Case cases[] = {
      {file, true, d + "./sub/../app.jar", true},
      {file, true, scratch.Path("linked/app.jar"), true},
      {file, true, d + "hard.jar", true},
      {d + "soft.jar", true, file, true},
      // An output named by a link is replaced, never written through: not the file it points to.
      {d + "soft.jar", false, file, false},
      {file, true, d + "other.jar", false},
      {file, true, d + "APP.jar", false},  // letter case counts here
      // Names not yet taken: the same name in the same folder, however that folder is reached.
      {d + "new.exe", true, scratch.Path("linked/sub/../new.exe"), true},
      {d + "new.exe", true, d + "new-x64.exe", false},
      {d + "new.exe", true, d + "sub/new.exe", false},
      {scratch.Path("none/a.exe"), true, scratch.Path("none/./a.exe"), true},
      {scratch.Path("none/a.exe"), true, scratch.Path("none/b.exe"), false},
      // An existing file and a name not yet taken are two files.
      {file, true, d + "app.jar.exe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SameFile(c.a, c.followA, c.b, true), c.same) << c.a << " / " << c.b;
    // The same pair the other way round; the follow flag moves with its path, as the answer must
    // not depend on the order.
    EXPECT_EQ(platform::SameFile(c.b, true, c.a, c.followA), c.same) << c.b << " / " << c.a;
  }
}

TEST(InputFile, ReadsAtAnOffsetWithoutMovingOn) {
  ScratchFolder scratch;
  auto file = platform::InputFile::Open(scratch.Write("a.jar", "0123456789"));
  ASSERT_TRUE(file);
  char buffer[8];
  EXPECT_EQ(file->Read(buffer, 2), 2);
  // Only four bytes lie from offset 6 to the end of ten, so the eight asked for are cut to "6789";
  // offset 10 is the end and gives 0.
  EXPECT_EQ(file->ReadAt(6, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file->ReadAt(10, buffer, sizeof buffer), 0);
  // Goes on at offset 2, where the first Read stopped, untouched by the two ReadAt calls between.
  EXPECT_EQ(file->Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "234");
}

}  // namespace
