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

// Names Windows would not keep as written, or that would land on a device or on the
// extraction's own temporary names, are refused and named.
TEST(JarArchive, RefusesNamesWindowsCannotKeep) {
  const std::string long_name = std::string(ARCHIVE_NAME_LIMIT - 4, 'x') + ".jar";
  const std::string too_long = "y" + long_name;
  std::string long_letters;  // two bytes, one UTF-16 unit each: fits though it has more bytes
  for (int i = 0; i < ARCHIVE_NAME_LIMIT - 4; ++i) long_letters += "\xc3\xa4";
  long_letters += ".jar";
  struct Case {
    std::string name;
    bool safe;
  };
  for (const Case& c : std::vector<Case>{
           {"CON", false},
           {"con.jar", false},
           {"NUL.jar", false},
           {"Nul .jar", false},
           {"aux", false},
           {"PRN.tar.gz", false},
           {"COM1.jar", false},
           {"lpt9", false},
           {"COM\xc2\xb9.jar", false},
           {"conin$.jar", false},
           {"CONOUT$", false},
           {"a.jar.", false},
           {"a.jar ", false},
           {"a\tb.jar", false},
           {"a\x1f.jar", false},
           {"a\x7f.jar", false},
           {"a?.jar", false},
           {"a*.jar", false},
           {"a<b>.jar", false},
           {"a|b.jar", false},
           {"a\"b.jar", false},
           {"a.jar.part", false},
           {"A.JAR.PART", false},
           {too_long, false},
           {"console.jar", true},
           {"COM10.jar", true},
           {"nullable.jar", true},
           {"com.jar", true},
           {"a.part.jar", true},
           {long_name, true},
           {long_letters, true},
           {" lead.jar", true},
           {"l\xc3\xaf"
            "b.jar",
            true},
       }) {
    EXPECT_EQ(archive_name_is_safe(c.name.c_str()), c.safe) << c.name;
    const std::string archive = Archive({{"\\ok.jar", 1, "a"}, {"\\" + c.name, 1, "b"}}, 2);
    const char* bad = nullptr;
    EXPECT_EQ(archive_check(Bytes(archive), archive.size(), &bad), c.safe) << c.name;
    if (!c.safe) {
      ASSERT_NE(bad, nullptr) << c.name;
      EXPECT_EQ(std::string(bad), c.name);
    }
  }
}

TEST(JarArchive, RefusesNamesThatDifferOnlyInLetterCase) {
  const char* bad = nullptr;
  const std::string twice = Archive(
      {{"\\x.jar", 1, "a"}, {"\\lib.jar", 1, "b"}, {"\\X.JAR", 1, "c"}, {"\\y.jar", 1, "d"}}, 4);
  EXPECT_FALSE(archive_check(Bytes(twice), twice.size(), &bad));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(std::string(bad), "X.JAR");
  const std::string distinct =
      Archive({{"\\x.jar", 1, "a"}, {"\\x.jar.zip", 1, "b"}, {"y", 1, ""}}, 3);
  EXPECT_TRUE(archive_check(Bytes(distinct), distinct.size(), &bad));
  const std::string cut = Archive({{"\\x.jar", 1, "a"}}, 2);
  bad = "unchanged";
  EXPECT_FALSE(archive_check(Bytes(cut), cut.size(), &bad));
  EXPECT_EQ(bad, nullptr);
}

// Windows reads a time of 0 as "leave unchanged" and refuses times past the year 30827; such
// entries, and any time outside 1980 to 9999, get one fixed time.
TEST(JarArchive, SubstitutesTimesWindowsCannotStore) {
  struct Case {
    unsigned long long stored, read;
  };
  for (const Case& c : std::vector<Case>{
           {0, ARCHIVE_SUBSTITUTE_TIME},
           {1, ARCHIVE_SUBSTITUTE_TIME},
           {ARCHIVE_SUBSTITUTE_TIME - 1, ARCHIVE_SUBSTITUTE_TIME},
           {ARCHIVE_SUBSTITUTE_TIME, ARCHIVE_SUBSTITUTE_TIME},
           {133000000000000000ULL, 133000000000000000ULL},
           {ARCHIVE_LATEST_TIME, ARCHIVE_LATEST_TIME},
           {ARCHIVE_LATEST_TIME + 1, ARCHIVE_SUBSTITUTE_TIME},
           {0x7FFFFFFFFFFFFFFFULL, ARCHIVE_SUBSTITUTE_TIME},
           {0xFFFFFFFFFFFFFFFFULL, ARCHIVE_SUBSTITUTE_TIME},
       }) {
    const std::string archive = Archive({{"a.jar", c.stored, "x"}}, 1);
    archive_reader_t reader;
    archive_entry_t entry;
    ASSERT_TRUE(archive_open(&reader, Bytes(archive), archive.size()));
    ASSERT_EQ(archive_next(&reader, &entry), 1);
    EXPECT_EQ(entry.file_time, c.read) << c.stored;
  }
}

}  // namespace
