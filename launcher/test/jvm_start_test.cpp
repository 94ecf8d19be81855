/*
 * Checks how a launcher's class path and option words become the option list for the virtual
 * machine, and how a stack size is read back from that list. Each test passes jvm_options_build a
 * variable lookup and a text converter, then compares two parallel results: texts in converted
 * form and utf8 as written. Both hold count zero-terminated strings back to back, which Split
 * takes apart. Every options structure starts zeroed and is freed, after a refused build too.
 */
#include "jvm_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int LookupLibs(void*, const char* name, text_t* out) {
  if (std::string(name) == "LIBS") text_append(out, "D:\\libs");
  // EMPTY counts as set although nothing is appended, unlike an unknown name, which returns 0.
  return std::string(name) == "LIBS" || std::string(name) == "EMPTY";
}

// Stands for a code page without "é": paths are given a short form, other text is refused.
int Latin1Only(void*, const char* utf8, int is_path, text_t* out) {
  std::string text = utf8;
  if (text.find("\xc3\xa9") != std::string::npos) {
    if (!is_path) return 0;
    // Replaces the whole text, file name included, so a test can tell which piece was converted.
    text = "C:\\SHORT~1";
  }
  text_append(out, text.c_str());
  return 1;
}

std::vector<std::string> Split(const text_t& text, int count) {
  std::vector<std::string> out;
  const char* p = text_str(&text);
  // The step reads out.back(), so it relies on the body having run first; the extra 1 skips the
  // zero byte. A count above the number of stored strings would read past the text.
  for (int i = 0; i < count; ++i, p += out.back().size() + 1) out.emplace_back(p);
  return out;
}

TEST(JvmOptionsBuild, ClassPathFolderThenWordsInBothForms) {
  jvm_options_t options = {};
  ASSERT_EQ(jvm_options_build(&options, "app.jar;%LIBS%\\x.jar", nullptr, 0, ';', "C:\\App",
                              "%EMPTY% -Xmx64m --add-opens java.base/java.lang=ALL-UNNAMED", "",
                              LookupLibs, nullptr, Latin1Only, nullptr),
            1);
  std::vector<std::string> expected = {"-Djava.class.path=C:\\App\\app.jar;D:\\libs\\x.jar",
                                       "-Dostrel.launcher.dir=C:\\App", "-Xmx64m",
                                       "--add-opens=java.base/java.lang=ALL-UNNAMED"};
  EXPECT_EQ(Split(options.texts, options.count), expected);
  EXPECT_EQ(Split(options.utf8, options.count), expected);
  jvm_options_free(&options);

  jvm_options_t none = {};
  // A list of blank items yields no class path option at all, leaving the folder property alone.
  ASSERT_EQ(jvm_options_build(&none, " ; ", nullptr, 0, ';', "C:\\App", "", "", LookupLibs, nullptr,
                              Latin1Only, nullptr),
            1);
  EXPECT_EQ(Split(none.texts, none.count),
            std::vector<std::string>{"-Dostrel.launcher.dir=C:\\App"});
  jvm_options_free(&none);
}

TEST(JvmOptionsBuild, PathsTakeTheirOtherFormAndOtherTextIsRefusedByName) {
  jvm_options_t paths = {};
  ASSERT_EQ(jvm_options_build(&paths, "a.jar;C:\\caf\xc3\xa9\\b.jar", nullptr, 0, ';', "C:\\App",
                              "-Xmx64m", "", LookupLibs, nullptr, Latin1Only, nullptr),
            1);
  // Items are converted one by one: had the joined list been converted, only C:\SHORT~1 would
  // remain.
  EXPECT_EQ(Split(paths.texts, paths.count)[0], "-Djava.class.path=C:\\App\\a.jar;C:\\SHORT~1");
  EXPECT_EQ(Split(paths.utf8, paths.count)[0],
            "-Djava.class.path=C:\\App\\a.jar;C:\\caf\xc3\xa9\\b.jar");
  jvm_options_free(&paths);

  jvm_options_t refused = {};
  EXPECT_EQ(jvm_options_build(&refused, "", nullptr, 0, ';', "C:\\App",
                              "-Xmx64m -Dname=caf\xc3\xa9 -Dz=1", "", LookupLibs, nullptr,
                              Latin1Only, nullptr),
            0);
  EXPECT_STREQ(text_str(&refused.refused), "-Dname=caf\xc3\xa9");
  jvm_options_free(&refused);
}

TEST(JvmStackSize, TheLastXssCountsWithinItsBounds) {
  struct Case {
    const char* options;
    size_t size;
  };
  // A malformed or overflowing size leaves the earlier valid one in force, or the default if there
  // is none. A valid size below the minimum is raised to it, while 0 means the default. For
  // example, "-Xss4M -Xss300K" gives 300 * 1024 = 307200 bytes.
  for (const Case& c : std::vector<Case>{
           {"", JVM_DEFAULT_STACK},
           {"-Xmx64m", JVM_DEFAULT_STACK},
           {"-Xss2m", 2u << 20},
           {"-Xss512k -Xmx1g", 512u << 10},
           {"-Xss4M -Xss300K", 300u << 10},
           {"-Xss1G", 1u << 30},
           {"-Xss1048576", 1u << 20},
           {"-Xss1k", JVM_MINIMUM_STACK},
           {"-Xss0", JVM_DEFAULT_STACK},
           {"-Xss2m -Xss", 2u << 20},  // not a size: the virtual machine refuses it
           {"-Xss2m -Xss3x", 2u << 20},
           {"-Xss2mb", JVM_DEFAULT_STACK},
           {"-Xss99999999999999999999999k", JVM_DEFAULT_STACK},
       }) {
    jvm_options_t options = {};
    // The build must succeed for malformed sizes too, since they are passed on as ordinary
    // options.
    ASSERT_EQ(jvm_options_build(&options, "", nullptr, 0, ';', "C:\\App", c.options, "", LookupLibs,
                                nullptr, Latin1Only, nullptr),
              1);
    EXPECT_EQ(jvm_stack_size(&options), c.size) << c.options;
    jvm_options_free(&options);
  }
}

}  // namespace
