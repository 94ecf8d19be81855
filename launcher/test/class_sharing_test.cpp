/*
 * Tests how the launcher uses the JVM's class data sharing: the method chosen for a Java version,
 * the options for each step, the user's own settings, archive names and the file check of the
 * background process. Option lists travel as zero-terminated strings laid end to end with a
 * separate count, so List builds that form and Options takes it apart. Name makes the naming calls
 * in the order they need: start, first fields, other fields, text.
 */
#include "class_sharing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The options, each followed by a zero byte, as one list.
std::string List(const std::vector<std::string>& options) {
  std::string list;
  for (const std::string& option : options) list += option + '\0';
  return list;
}

// Runs cds_options with fixed paths and returns its options as strings. a.jsa is the archive and
// a.1.work the work file, so the expected lists below show which of the two goes into which
// option.
std::vector<std::string> Options(int method, int step, const char* version) {
  text_t out = {};
  int count = cds_options(method, step, version, "C:\\cds\\a.jsa", "C:\\cds\\a.1.work", &out);
  std::vector<std::string> options;
  const char* text = text_str(&out);
  for (int i = 0; i < count; ++i, text += strlen(text) + 1) options.emplace_back(text);
  EXPECT_FALSE(out.failed);
  // Rejoining the options must give back every byte of out: with a count one too low the last
  // option is missing from the list, and a final zero byte left out of size shows up too.
  EXPECT_EQ(std::string(text_str(&out), out.size), List(options)) << "a count that is off";
  text_free(&out);
  return options;
}

TEST(ClassSharing, MethodFollowsTheVersion) {
  struct Case {
    const char* version;
    int method;
  };
  // The cases sit on both sides of each change of method: 9 and 10, 12 and 13, 18 and 19. Suffixes
  // such as -ea or +12-LTS must not disturb the major number, and a version that cannot be read
  // gets no sharing.
  for (const Case& c : std::vector<Case>{
           {"", CDS_NONE},
           {"garbage", CDS_NONE},
           {"1.8.0_291", CDS_NONE},
           {"9.0.4", CDS_NONE},
           {"10", CDS_CLASS_LIST},
           {"11.0.2", CDS_CLASS_LIST},
           {"12.0.2+10", CDS_CLASS_LIST},
           {"13-ea", CDS_AT_EXIT},
           {"17.0.2", CDS_AT_EXIT},
           {"18.0.9", CDS_AT_EXIT},
           {"19", CDS_AUTO_CREATE},
           {"21.0.1+12-LTS", CDS_AUTO_CREATE},
       }) {
    EXPECT_EQ(cds_method(c.version), c.method) << c.version;
  }
}

TEST(ClassSharing, OptionsForEachMethodAndStep) {
  using V = std::vector<std::string>;
  // Expected wherever the JVM runs with -Xshare:auto, so that its messages about the archive stay
  // out of the program's output.
  const std::string off = "-Xlog:cds*=off";
  struct Case {
    const char* name;
    int method, step;
    const char* version;
    V options;
  };
  // The work file's role depends on the method. With a class list, the recording run writes the
  // list to it and a dump reads it to make the archive; at exit, the JVM writes the archive itself
  // there. Java 10 needs -XX:+UseAppCDS for both dumping and mapping and 11 does not, so one
  // method has two sets of options.
  for (const Case& c : std::vector<Case>{
           {"11 records the list", CDS_CLASS_LIST, CDS_RECORD, "11.0.2",
            V{"-XX:DumpLoadedClassList=C:\\cds\\a.1.work", "-XX:+UnlockDiagnosticVMOptions",
              "-XX:-DisplayVMOutput"}},
           {"11 maps", CDS_CLASS_LIST, CDS_USE, "11.0.2",
            V{"-Xshare:auto", "-XX:SharedArchiveFile=C:\\cds\\a.jsa", off}},
           {"11 dumps", CDS_CLASS_LIST, CDS_DUMP, "11.0.2",
            V{"-Xshare:dump", "-XX:SharedClassListFile=C:\\cds\\a.1.work",
              "-XX:SharedArchiveFile=C:\\cds\\a.jsa"}},
           {"10 maps with AppCDS", CDS_CLASS_LIST, CDS_USE, "10.0.2",
            V{"-Xshare:auto", "-XX:+UseAppCDS", "-XX:SharedArchiveFile=C:\\cds\\a.jsa", off}},
           {"10 dumps with AppCDS", CDS_CLASS_LIST, CDS_DUMP, "10.0.2",
            V{"-Xshare:dump", "-XX:+UseAppCDS", "-XX:SharedClassListFile=C:\\cds\\a.1.work",
              "-XX:SharedArchiveFile=C:\\cds\\a.jsa"}},
           {"17 records the archive", CDS_AT_EXIT, CDS_RECORD, "17.0.2",
            V{"-Xshare:auto", "-XX:ArchiveClassesAtExit=C:\\cds\\a.1.work", off}},
           {"17 maps", CDS_AT_EXIT, CDS_USE, "17.0.2",
            V{"-Xshare:auto", "-XX:SharedArchiveFile=C:\\cds\\a.jsa", off}},
           {"21 leaves it to the runtime", CDS_AUTO_CREATE, CDS_USE, "21",
            V{"-Xshare:auto", "-XX:+AutoCreateSharedArchive",
              "-XX:SharedArchiveFile=C:\\cds\\a.jsa", off}},
           {"8 gets none", CDS_NONE, CDS_USE, "1.8.0_291", V{}},
       }) {
    V options = Options(c.method, c.step, c.version);
    EXPECT_EQ(options, c.options) << c.name;
    for (const std::string& option : options) {
      // With -Xshare:on the JVM exits when it cannot map the archive; with auto it goes on
      // without.
      EXPECT_NE(option, "-Xshare:on") << c.name << ": a rejected archive must not stop the start";
    }
  }
}

TEST(ClassSharing, TheUsersOwnSettingWins) {
  struct Case {
    std::vector<std::string> options;
    const char* found;  // null: none
  };
  // In the first case the setting comes second, so the search must go past -Xmx1g. The look-alikes
  // each differ in their own way: a setting inside a property's value, a longer word, another -XX
  // option and a log option.
  for (const Case& c : std::vector<Case>{
           {{"-Xmx1g", "-Xshare:off"}, "-Xshare:off"},
           {{"-Xshare:on"}, "-Xshare:on"},
           {{"-XX:SharedArchiveFile=C:\\mine.jsa", "-Dx=1"}, "-XX:SharedArchiveFile=C:\\mine.jsa"},
           {{"-XX:ArchiveClassesAtExit=x.jsa"}, "-XX:ArchiveClassesAtExit=x.jsa"},
           {{"-XX:DumpLoadedClassList=x.lst"}, "-XX:DumpLoadedClassList=x.lst"},
           {{"-XX:SharedClassListFile=x.lst"}, "-XX:SharedClassListFile=x.lst"},
           {{"-XX:-AutoCreateSharedArchive"}, "-XX:-AutoCreateSharedArchive"},
           // Only options that set sharing: properties and look-alikes pass.
           {{"-Dnote=-Xshare:off", "-Xshared", "-XX:SharedBaseAddress=0", "-Xlog:cds"}, nullptr},
           {{}, nullptr},
       }) {
    std::string list = List(c.options);
    const char* found = cds_user_setting(list.c_str(), static_cast<int>(c.options.size()));
    if (c.found) {
      ASSERT_NE(found, nullptr) << c.found;
      EXPECT_STREQ(found, c.found);
    } else {
      EXPECT_EQ(found, nullptr) << found;
    }
  }
}

// Makes a name from two groups of fields. The first group decides the part of the name before the
// dash; the buffer has one byte more than the name for its zero.
std::string Name(const std::vector<std::string>& first, const std::vector<std::string>& rest) {
  cds_name_t name;
  cds_name_start(&name);
  for (const std::string& field : first) cds_name_add_first(&name, field.data(), field.size());
  for (const std::string& field : rest) cds_name_add(&name, field.data(), field.size());
  char text[CDS_NAME_LENGTH + 1];
  cds_name_text(&name, text);
  return text;
}

TEST(ClassSharing, NamesChangeWithEveryPartAndKeepTheirFirstPart) {
  const std::vector<std::string> first = {"C:\\app\\tool.exe", "C:\\jre\\bin\\server\\jvm.dll"};
  // The last field begins with zero bytes, hence its explicit length of 4; fields are passed with
  // their sizes, so such bytes count too.
  const std::vector<std::string> rest = {"11.0.2", "-Djava.class.path=C:\\app\\tool.jar",
                                         std::string("\0\0\0\x10", 4)};
  std::string base = Name(first, rest);
  ASSERT_EQ(base.size(), size_t{CDS_NAME_LENGTH});
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef-"), std::string::npos) << base;
  EXPECT_EQ(base[CDS_FIRST_PART_LENGTH], '-');
  EXPECT_EQ(Name(first, rest), base) << "the same parts give the same name";

  std::set<std::string> names = {base};
  // A change to one of these fields must alter the name but leave its first part alone.
  for (size_t i = 0; i < rest.size(); ++i) {
    std::vector<std::string> changed = rest;
    changed[i] += "x";
    std::string name = Name(first, changed);
    EXPECT_EQ(name.substr(0, CDS_FIRST_PART_LENGTH), base.substr(0, CDS_FIRST_PART_LENGTH))
        << "an earlier archive of the same launcher and runtime is known by its first part";
    names.insert(name);
  }
  // Here the first part itself must change, so archives of another launcher or runtime are not
  // taken for this one's.
  for (size_t i = 0; i < first.size(); ++i) {
    std::vector<std::string> changed = first;
    changed[i] += "x";
    std::string name = Name(changed, rest);
    EXPECT_NE(name.substr(0, CDS_FIRST_PART_LENGTH), base.substr(0, CDS_FIRST_PART_LENGTH));
    names.insert(name);
  }
  // The base, three changes in rest and two in first make 1 + 3 + 2 = 6; two equal names would
  // shrink the set.
  EXPECT_EQ(names.size(), 1 + rest.size() + first.size()) << "every change gives a new name";
  // Fields are told apart by their sizes: moving a byte across the border changes the name.
  EXPECT_NE(Name(first, {"ab", "c"}), Name(first, {"a", "bc"}));
}

// The files the background process is given: only names a launcher makes, in the folder as the
// launcher gives it, pass; anything that could reach elsewhere is refused.
TEST(ClassSharing, TheHelperTouchesOnlyTheLaunchersOwnFiles) {
  const std::string folder = "C:\\Users\\ann\\AppData\\Local\\KORVAN~1\\cds";
  const std::string name = "0123456789abcdef-fedcba9876543210";
  const std::string in = folder + "\\" + name;
  struct Case {
    const char* what;
    int method, dump;
    std::string work, archive;
    bool passes;
  };
  // A passing work path is the folder, a backslash, the name, a dot, eight lower-case hexadecimal
  // digits and an extension that fits the method: classlist for a class list, part for an archive
  // at exit. A dump writes to a numbered part file, whose number may differ from the list's, as
  // 00001234 and 0000abcd do. The "no dash" case puts a 0 in the dash's place, so the length stays
  // 33 and a check of length alone would miss it.
  for (const Case& c : std::vector<Case>{
           {"a class list and its archive", CDS_CLASS_LIST, 0, in + ".0000abcd.classlist",
            in + ".jsa", true},
           {"an archive at exit", CDS_AT_EXIT, 0, in + ".0000abcd.part", in + ".jsa", true},
           {"a dump", CDS_CLASS_LIST, 1, in + ".0000abcd.classlist", in + ".00001234.part", true},
           {"the list of another method", CDS_AT_EXIT, 0, in + ".0000abcd.classlist", in + ".jsa",
            false},
           {"a final archive in a dump", CDS_CLASS_LIST, 1, in + ".0000abcd.classlist", in + ".jsa",
            false},
           {"another folder", CDS_AT_EXIT, 0, "C:\\Temp\\" + name + ".0000abcd.part", in + ".jsa",
            false},
           {"a folder that only starts the same", CDS_AT_EXIT, 0,
            folder + "2\\" + name + ".0000abcd.part", in + ".jsa", false},
           {"a folder below", CDS_AT_EXIT, 0, folder + "\\x\\" + name + ".0000abcd.part",
            in + ".jsa", false},
           {"a way up", CDS_AT_EXIT, 0, in + ".0000abcd.part", folder + "\\..\\" + name + ".jsa",
            false},
           {"the folder in its long form", CDS_AT_EXIT, 0,
            "C:\\Users\\ann\\AppData\\Local\\Korvane Ostrel\\cds\\" + name + ".0000abcd.part",
            in + ".jsa", false},
           {"a forward slash", CDS_AT_EXIT, 0, folder + "/" + name + ".0000abcd.part", in + ".jsa",
            false},
           {"the names of two archives", CDS_AT_EXIT, 0,
            folder + "\\0123456789abcdef-fedcba9876543211.0000abcd.part", in + ".jsa", false},
           {"upper-case digits", CDS_AT_EXIT, 0, in + ".0000ABCD.part", in + ".jsa", false},
           {"a short name", CDS_AT_EXIT, 0, folder + "\\0123.0000abcd.part", in + ".jsa", false},
           {"no dash", CDS_AT_EXIT, 0, folder + "\\0123456789abcdef0fedcba9876543210.0000abcd.part",
            in + ".jsa", false},
           {"a stream", CDS_AT_EXIT, 0, in + ".0000abcd.part", in + ".jsa:x", false},
           {"a trailing dot", CDS_AT_EXIT, 0, in + ".0000abcd.part.", in + ".jsa", false},
           {"seven digits", CDS_AT_EXIT, 0, in + ".000abcd.part", in + ".jsa", false},
           {"the folder alone", CDS_AT_EXIT, 0, folder, in + ".jsa", false},
           {"empty paths", CDS_AT_EXIT, 0, "", "", false},
       }) {
    auto wide = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    // These strings must outlive the call below, since utf16 hands out pointers into them.
    std::u16string f = wide(folder), work = wide(c.work), archive = wide(c.archive);
    auto utf16 = [](const std::u16string& s) {
      return reinterpret_cast<const utf16_t*>(s.c_str());
    };
    EXPECT_EQ(cds_helper_files(utf16(f), c.method, c.dump, utf16(work), utf16(archive)) != 0,
              c.passes)
        << c.what;
  }
  const std::u16string none;
  const std::u16string archive(u"\\" + std::u16string(name.begin(), name.end()) + u".jsa");
  EXPECT_EQ(cds_helper_files(reinterpret_cast<const utf16_t*>(none.c_str()), CDS_AT_EXIT, 0,
                             reinterpret_cast<const utf16_t*>(archive.c_str()),
                             reinterpret_cast<const utf16_t*>(archive.c_str())),
            0)
      << "an empty folder is no folder";
}

}  // namespace
