// The launcher's rules as cases, in one table for both sides: the launcher's unit tests check its
// C functions against them, and the generator's tests check that a build refuses what a launcher
// would refuse at every start (exit code 202) and accepts what it takes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "jar_archive.h"

namespace rule_cases {

// The name of an embedded file, and whether a launcher extracts a file of that name.
struct EmbeddedName {
  std::string name;
  bool extracted;
};

inline const std::vector<EmbeddedName>& EmbeddedNames() {
  static const std::vector<EmbeddedName> cases = [] {
    const std::string fits = std::string(ARCHIVE_NAME_LIMIT - 4, 'x') + ".jar";
    std::string letters;  // two bytes, one UTF-16 unit each: fits though it has more bytes
    for (int i = 0; i < ARCHIVE_NAME_LIMIT - 4; ++i) letters += "\xc3\xa4";
    letters += ".jar";
    return std::vector<EmbeddedName>{
        {"", false},
        {".", false},
        {"..", false},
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
        {"x:y.jar", false},
        {"C:evil.jar", false},
        {"a\\b.jar", false},
        {"a.jar.", false},
        {"a.jar ", false},
        {"a\tb.jar", false},
        {"a\nb.jar", false},
        {"a\x1f.jar", false},
        {"a\x7f.jar", false},
        {"a?.jar", false},
        {"a*.jar", false},
        {"a<b>.jar", false},
        {"a|b.jar", false},
        {"a\"b.jar", false},
        {"a.jar.part", false},
        {"A.JAR.PART", false},
        {"y" + fits, false},
        {"console.jar", true},
        {"COM10.jar", true},
        {"nullable.jar", true},
        {"com.jar", true},
        {"a.part.jar", true},
        {"x;y.jar", true},
        {"100%.jar", true},
        {fits, true},
        {letters, true},
        {" lead.jar", true},
        {"l\xc3\xaf"
         "b.jar",
         true},
    };
  }();
  return cases;
}

// Names embedded together, in order, and the position of the one a launcher refuses as the same
// as an earlier one (ASCII letter case aside), or npos when it takes them all.
struct EmbeddedNameSet {
  std::vector<std::string> names;
  size_t refused;
};

inline const std::vector<EmbeddedNameSet>& EmbeddedNameSets() {
  static const std::vector<EmbeddedNameSet> cases = {
      {{"x.jar", "lib.jar", "X.JAR", "y.jar"}, 2},
      {{"lib.jar", "lib.jar"}, 1},
      {{"App.Jar", "b.jar", "c.jar", "aPP.jAR"}, 3},
      {{"x.jar", "x.jar.zip", "y.zip"}, std::string::npos},
      // Only ASCII letters fold: these are two names.
      {{"\xc3\xa4.jar", "\xc3\x84.jar"}, std::string::npos},
  };
  return cases;
}

// A lowest Java version as written, whether a launcher takes it (after dropping the blanks
// around it), and whether the build does: the build takes digits, "." and "_" only, so never
// more than a launcher.
struct MinimumVersion {
  const char* value;
  bool launcher;
  bool build;
};

inline const std::vector<MinimumVersion>& MinimumVersions() {
  static const std::vector<MinimumVersion> cases = {
      {"", true, true},
      {"17", true, true},
      {"1.2.0", true, true},
      {"1.8", true, true},
      {"1.8.0_291", true, true},
      {"17.0.2", true, true},
      {"21.0.1_12", true, true},
      {"1..8", false, false},
      {"17.", false, false},
      {"1.8.0_", false, false},
      {"17__1", false, false},
      {".8", false, false},
      {"_17", false, false},
      {"v18", false, false},
      {"abc", false, false},
      {"18abc", false, false},
      {"17 .0", false, false},
      {" 17 ", true, false},
      {"17-ea", true, false},
      {"21.0.1+12-LTS", true, false},
      {"1.7.0_80-b15", true, false},
  };
  return cases;
}

// An address offered as the Java download page, and whether a launcher (and so the build)
// takes it.
struct DownloadPage {
  const char* url;
  bool accepted;
};

inline const std::vector<DownloadPage>& DownloadPages() {
  static const std::vector<DownloadPage> cases = {
      {"https://adoptium.net/", true},
      {"HTTPS://example.com/java?x=1&y=%20", true},
      {"https://J\xC3\xA4va.example/", true},
      {"http://example.com/", false},
      {"file:///C:/setup.exe", false},
      {"https://", false},
      {"https:///path", false},
      {"https://exa mple.com", false},
      {"https://example.com/\"&calc", false},
      {"https://example.com/\r\n", false},
      {"https://example.com/\x7f", false},
      {"https:example.com", false},
      {" https://example.com", false},
  };
  return cases;
}

}  // namespace rule_cases
