#include "jar_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct File {
  std::string name;
  unsigned long long time;
  std::string contents;
};

std::string Archive(const std::vector<File>& files, unsigned count) {
  std::string out;
  auto put = [&](unsigned long long v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
  };
  put(count, 4);
  for (const File& f : files) {
    out += f.name;
    out += '\0';
    put(f.time, 8);
    put(f.contents.size(), 4);
    out += f.contents;
  }
  return out;
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(JarArchive, ReadsEveryEntryInOrder) {
  const std::string archive = Archive({{"\\app.jar", 0x01D7000012345678ULL, "PK-app"},
                                       {"lib.Zip", 7, ""},
                                       {"\\app.jar", 8, "second"}},
                                      3);
  archive_reader_t reader;
  ASSERT_TRUE(archive_open(&reader, Bytes(archive), archive.size()));
  archive_entry_t entry;
  ASSERT_EQ(archive_next(&reader, &entry), 1);
  EXPECT_STREQ(entry.name, "app.jar");
  EXPECT_EQ(entry.file_time, 0x01D7000012345678ULL);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.contents), entry.size), "PK-app");
  ASSERT_EQ(archive_next(&reader, &entry), 1);
  EXPECT_STREQ(entry.name, "lib.Zip");
  EXPECT_EQ(entry.size, 0u);
  ASSERT_EQ(archive_next(&reader, &entry), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.contents), entry.size), "second");
  EXPECT_EQ(archive_next(&reader, &entry), 0);
}

TEST(JarArchive, RefusesDamagedArchivesAndUnsafeNames) {
  const std::string good = Archive({{"\\a.jar", 1, "abc"}}, 1);
  archive_reader_t reader;
  archive_entry_t entry;
  EXPECT_FALSE(archive_open(&reader, Bytes(good), 3));
  for (size_t cut : std::vector<size_t>{5, 7, 10, 20, good.size() - 1}) {
    ASSERT_TRUE(archive_open(&reader, Bytes(good), cut));
    EXPECT_EQ(archive_next(&reader, &entry), -1) << "cut at " << cut;
  }
  const std::string more = Archive({{"\\a.jar", 1, "abc"}}, 2);  // count above the entries
  ASSERT_TRUE(archive_open(&reader, Bytes(more), more.size()));
  EXPECT_EQ(archive_next(&reader, &entry), 1);
  EXPECT_EQ(archive_next(&reader, &entry), -1);
  for (const char* name : {"../evil.jar", "..", "\\..", "C:evil.jar", "a\\b.jar", "", "\\"}) {
    const std::string bad = Archive({{name, 1, "x"}}, 1);
    ASSERT_TRUE(archive_open(&reader, Bytes(bad), bad.size()));
    EXPECT_EQ(archive_next(&reader, &entry), -1) << name;
  }
}

}  // namespace
