/*
 * Builds small archives in memory and checks how the reader walks, checks and refuses them.
 * Archive writes the bytes and Bytes hands them over as a pointer; a test then either steps
 * through the entries with archive_open and archive_next, or passes the whole archive to
 * archive_check, which also reports the offending name. The name rules are tested directly as
 * well, partly with cases from rule_cases.h.
 */
#include "jar_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_cases.h"

namespace {

struct File {
  std::string name;
  unsigned long long time;
  std::string contents;
};

// Writes the entry count, then for each file its name with a terminating zero, the 8-byte time,
// the 4-byte size and the contents, without padding. The count is a separate argument so that a
// test can promise more entries than it writes.
std::string Archive(const std::vector<File>& files, unsigned count) {
  std::string out;
  auto put = [&](unsigned long long v, int bytes) {
    // The lowest byte goes first, so a count of 3 becomes 03 00 00 00.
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

// The pointer refers to the string's own buffer, so the string must outlive its use and stay
// unchanged.
const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(JarArchive, ReadsEveryEntryInOrder) {
  // One name lacks the leading backslash, one entry is empty and one name comes twice:
  // archive_next takes them all, and only archive_check is tested for repeated names.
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
  // The size sets the end here, because the next entry's name follows the contents directly, with
  // no zero between.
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
  // The whole archive has 26 bytes: count up to 4, name and zero up to 11, time up to 19, size up
  // to 23, then 3 of contents. The cuts at 5 and 7 fall in the name, 10 drops its zero, 20 splits
  // the size and 25 loses the last content byte.
  for (size_t cut : std::vector<size_t>{5, 7, 10, 20, good.size() - 1}) {
    ASSERT_TRUE(archive_open(&reader, Bytes(good), cut));
    EXPECT_EQ(archive_next(&reader, &entry), -1) << "cut at " << cut;
  }
  const std::string more = Archive({{"\\a.jar", 1, "abc"}}, 2);  // count above the entries
  ASSERT_TRUE(archive_open(&reader, Bytes(more), more.size()));
  EXPECT_EQ(archive_next(&reader, &entry), 1);
  // The promised second entry is absent, which must give -1 and not the 0 of a proper end.
  EXPECT_EQ(archive_next(&reader, &entry), -1);
  for (const char* name : {"../evil.jar", "..", "\\..", "C:evil.jar", "a\\b.jar", "", "\\"}) {
    const std::string bad = Archive({{name, 1, "x"}}, 1);
    ASSERT_TRUE(archive_open(&reader, Bytes(bad), bad.size()));
    EXPECT_EQ(archive_next(&reader, &entry), -1) << name;
  }
}

// Names Windows would not keep as written, or that would land on a device or on the
// extraction's own temporary names, are refused and named. The cases are shared with the
// generator, which refuses the same names when it builds a launcher.
TEST(JarArchive, RefusesNamesWindowsCannotKeep) {
  for (const rule_cases::EmbeddedName& c : rule_cases::EmbeddedNames()) {
    const std::string shown = ::testing::PrintToString(c.name);
    EXPECT_EQ(archive_name_is_safe(c.name.c_str()), c.extracted) << shown;
    EXPECT_EQ(archive_name_fault(c.name.c_str()) == ARCHIVE_NAME_SAFE, c.extracted) << shown;
    // The name under test comes second, so the check has to go on past a good entry to find it.
    const std::string archive = Archive({{"\\ok.jar", 1, "a"}, {"\\" + c.name, 1, "b"}}, 2);
    const char* bad = nullptr;
    EXPECT_EQ(archive_check(Bytes(archive), archive.size(), &bad), c.extracted) << shown;
    if (!c.extracted) {
      ASSERT_NE(bad, nullptr) << shown;
      // The reported name has lost the leading backslash that was put before it in the archive.
      EXPECT_EQ(std::string(bad), c.name);
    }
  }
}

// Each fault has its own answer, which the generator words for the user.
TEST(JarArchive, NamesTheRuleANameBreaks) {
  struct Case {
    const char* name;
    int fault;
  };
  for (const Case& c : std::vector<Case>{
           {"..", ARCHIVE_NAME_EMPTY},
           {"x:y.jar", ARCHIVE_NAME_CHARACTER},
           {"con.jar", ARCHIVE_NAME_DEVICE},
           {"a.jar.", ARCHIVE_NAME_END},
           {"a.jar.part", ARCHIVE_NAME_PART},
           {"ok.jar", ARCHIVE_NAME_SAFE},
       }) {
    EXPECT_EQ(archive_name_fault(c.name), c.fault) << c.name;
  }
  EXPECT_EQ(archive_name_fault(std::string(ARCHIVE_NAME_LIMIT + 1, 'n').c_str()),
            ARCHIVE_NAME_LONG);
}

TEST(JarArchive, RefusesNamesThatDifferOnlyInLetterCase) {
  for (const rule_cases::EmbeddedNameSet& c : rule_cases::EmbeddedNameSets()) {
    std::vector<File> files;
    for (const std::string& name : c.names) files.push_back({"\\" + name, 1, "x"});
    const std::string archive = Archive(files, static_cast<unsigned>(files.size()));
    const char* bad = nullptr;
    const std::string shown = ::testing::PrintToString(c.names);
    // c.refused is the index of the name to be refused, or npos when the whole set is acceptable.
    EXPECT_EQ(archive_check(Bytes(archive), archive.size(), &bad), c.refused == std::string::npos)
        << shown;
    if (c.refused != std::string::npos) {
      ASSERT_NE(bad, nullptr) << shown;
      EXPECT_EQ(std::string(bad), c.names[c.refused]) << shown;
    }
  }
  // The pointer starts as non-null to prove that archive_check resets it: damage without a bad
  // name leaves null.
  const char* bad = "unchanged";
  const std::string cut = Archive({{"\\x.jar", 1, "a"}}, 2);
  EXPECT_FALSE(archive_check(Bytes(cut), cut.size(), &bad));
  EXPECT_EQ(bad, nullptr);
}

}  // namespace
