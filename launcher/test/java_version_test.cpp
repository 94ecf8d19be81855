/*
 * Checks how Java versions are compared, validated and read from three sources: the text of a
 * release file, a configured minimum and the file version in a Windows version resource. Most
 * tests run a table of inputs with expected results through one function. Only the resource test
 * builds binary input, with VersionResource.
 */
#include "java_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_cases.h"

namespace {

TEST(JavaVersionCompare, BothSchemes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // The numbers are compared as numbers, so 11.0.2 is below 11.0.10. Absent parts count as zero, a
  // leading 1. is dropped so that 8 equals 1.8, and a suffix after - or + has no weight.
  for (const Case& c : std::vector<Case>{
           {"1.8.0_291", "1.8.0_291", 0},
           {"1.8.0_291", "1.8.0_301", -1},
           {"1.8.0_291", "1.8", 1},
           {"1.8.0_291", "9", -1},
           {"17.0.2", "1.8.0_291", 1},
           {"11.0.2", "11.0.10", -1},
           {"17", "17.0.0", 0},
           {"1.2.0", "1.2", 0},
           {"17-ea", "17", 0},
           {"21.0.1+12-LTS", "21.0.1", 0},
           {"1.7.0_80-b15", "1.7.0_80", 0},
           {"8", "1.8", 0},
           {"10", "9.0.4", 1},
       }) {
    int result = java_version_compare(c.a, c.b);
    // Only the sign of the result is checked, so it is reduced to -1, 0 or 1. The swapped call
    // below must give the opposite sign.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    result = java_version_compare(c.b, c.a);
    EXPECT_EQ((result > 0) - (result < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(JavaVersionFromRelease, ReadsTheQuotedValue) {
  struct Case {
    std::string text;
    const char* version;  // null: not found
  };
  // The text follows the rules of properties files: blanks, = or : may separate key and value, #
  // and ! start comments, and an odd backslash at the end of a line continues it. The
  // 9000-character line makes sure that a long entry does not hide the version after it.
  for (const Case& c : std::vector<Case>{
           {"IMPLEMENTOR=\"X\"\nJAVA_VERSION=\"17.0.2\"\nOS_NAME=\"Windows\"\n", "17.0.2"},
           {"JAVA_VERSION=\"1.8.0_291\"\r\nOS_ARCH=\"amd64\"\r\n", "1.8.0_291"},
           {"JAVA_VERSION=11.0.2", "11.0.2"},
           {"JAVA_RUNTIME_VERSION=\"17\"\nIMPLEMENTOR=\"X\"\n", nullptr},
           {"JAVA_VERSION=\"\"\n", nullptr},
           {"JAVA_VERSION=\"abc\"\n", nullptr},
           {"", nullptr},
           // As the JDK writes it and properties readers read it.
           {"\xEF\xBB\xBFJAVA_VERSION=\"17.0.2\"\n", "17.0.2"},
           {"JAVA_VERSION = \"21.0.1\"\n", "21.0.1"},
           {"  JAVA_VERSION:\t\"11\" \r\n", "11"},
           {"JAVA_VERSION \"1.8.0_291\"", "1.8.0_291"},
           {"JAVA_VERSION=\" 17 \"\rOS_NAME=\"Windows\"", "17"},
           {"IMPLEMENTOR=\"X\"\r\nJAVA_VERSION=\"22-ea\"", "22-ea"},
           {"MODULES=\"" + std::string(9000, 'm') + "\"\nJAVA_VERSION=\"17.0.9\"\n", "17.0.9"},
           {"JAVA_VERSION=\"11\"\nJAVA_VERSION=\"17\"\n", "17"},  // the last one counts
           {"JAVA_VERSION_DATE=\"2022-01-18\"\n", nullptr},
           {"# JAVA_VERSION=\"17\"\n! JAVA_VERSION=\"17\"\n", nullptr},
           {"SOURCE=\"a \\\nJAVA_VERSION=\"17\"\"\n", nullptr},  // continues SOURCE
           {"SOURCE=a\\\\\nJAVA_VERSION=\"17\"\n", "17"},        // an escaped backslash ends it
           {"JAVA_VERSION=\"17.0.2\"", "17.0.2"},
       }) {
    char out[32];
    int found = java_version_from_release(c.text.data(), c.text.size(), out, sizeof out);
    EXPECT_EQ(found, c.version != nullptr) << c.text;
    // The output is compared only if a version was both found and expected; a disagreement has
    // already been reported above.
    if (found && c.version) {
      EXPECT_STREQ(out, c.version);
    }
  }
}

TEST(JavaVersionValid, NumbersThenNothingOrASuffix) {
  for (const char* valid : {"17", "1.8.0_291", "17-ea", "21.0.1+12-LTS", "1.7.0_80-b15"}) {
    EXPECT_TRUE(java_version_is_valid(valid)) << valid;
  }
  // A leading blank is refused here, although java_minimum_version accepts it, because that
  // function trims first. Each dot needs a number on both sides, and letters may not follow a
  // number directly.
  for (const char* invalid : {"", "v18", "abc", " 18", "18abc", "17.", "1..8", ".8"}) {
    EXPECT_FALSE(java_version_is_valid(invalid)) << invalid;
  }
}

TEST(JavaMinimumVersion, TrimsAndRefusesWhatIsNoVersion) {
  struct Case {
    const char* value;
    int valid;
    const char* minimum;
  };
  // An empty or blank value is valid and gives an empty minimum. A refused value still comes back
  // trimmed.
  for (const Case& c : std::vector<Case>{
           {"1.2.0", 1, "1.2.0"},
           {" 18", 1, "18"},
           {"\t17.0.2 \r\n", 1, "17.0.2"},
           {"", 1, ""},
           {"   ", 1, ""},
           {"v18", 0, "v18"},
           {"abc", 0, "abc"},
           {" 1.8 or later", 0, "1.8 or later"},
       }) {
    text_t out = {};
    EXPECT_EQ(java_minimum_version(c.value, &out), c.valid) << c.value;
    EXPECT_STREQ(text_str(&out), c.minimum) << c.value;
    // The text is released after refused values too, since they also fill it.
    text_free(&out);
  }
}

// The shared cases: the generator refuses at build time what is refused here.
TEST(JavaMinimumVersion, TakesTheVersionsOfTheSharedCases) {
  for (const rule_cases::MinimumVersion& c : rule_cases::MinimumVersions()) {
    text_t out = {};
    EXPECT_EQ(java_minimum_version(c.value, &out), c.launcher ? 1 : 0) << '"' << c.value << '"';
    text_free(&out);
  }
}

// A version resource's opening: header, key and padding, then the fixed file information.
std::vector<unsigned char> VersionResource(unsigned ms, unsigned ls) {
  // These first 40 bytes stay zero, so the reader must manage without the length fields and the
  // key.
  std::vector<unsigned char> data(40, 0);
  auto put = [&](unsigned v) {
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  put(0xFEEF04BD);
  put(0x00010000);
  put(ms);
  put(ls);
  // Nine more values complete the 13 of the fixed information, 52 bytes, so the resource has 92 in
  // all.
  for (int i = 0; i < 9; ++i) put(0);
  return data;
}

TEST(JavaVersionFromResource, MapsFileVersionsToJavaVersions) {
  char out[32];
  // This is file version 8.0.2910.10. Java 8 keeps ten times the update number in the third part,
  // so 2910 gives update 291.
  auto java8 = VersionResource(8 << 16 | 0, 2910 << 16 | 10);
  ASSERT_TRUE(java_version_from_resource(java8.data(), java8.size(), out, sizeof out));
  EXPECT_STREQ(out, "1.8.0_291");
  auto java17 = VersionResource(17 << 16 | 0, 2 << 16 | 8);
  ASSERT_TRUE(java_version_from_resource(java17.data(), java17.size(), out, sizeof out));
  EXPECT_STREQ(out, "17.0.2");
  // The 72 bytes left still contain both version values, which end at byte 56, but the fixed
  // information is incomplete and must be refused.
  EXPECT_FALSE(java_version_from_resource(java17.data(), java17.size() - 20, out, sizeof out))
      << "cut short";
  // The text 17.0.2 needs 7 bytes with its zero, and a buffer of 4 must lead to failure, not to a
  // shortened version.
  EXPECT_FALSE(java_version_from_resource(java17.data(), java17.size(), out, 4)) << "too small";
}

}  // namespace
