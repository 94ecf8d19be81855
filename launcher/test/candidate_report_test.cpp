/*
 * Tests the report on the Java runtimes looked at, and the check on download addresses. Candidates
 * are first collected as lines in one text, from which candidate_report_text writes the report;
 * with no lines it names the places searched instead.
 */
#include "candidate_report.h"

#include <gtest/gtest.h>

#include <string>

#include "rule_cases.h"
#include "take_text.h"

namespace {

TEST(CandidateReport, ListsEachCandidateWithItsSourcePathAndReason) {
  text_t lines = {};
  candidate_report_add(&lines, "bundled", "C:\\app\\jre\\bin\\server\\jvm.dll",
                       "version 1.8.0_291 is below 17");
  // The path holds a UTF-8 letter of two bytes, which must come through unchanged.
  candidate_report_add(&lines, "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JDK\\21",
                       "D:\\J\xC3\xA4va", "no jvm.dll below this folder");
  text_t out = {};
  // The search order "0123" must leave no trace in the report, as there are candidates to list.
  candidate_report_text(text_str(&lines), "0123", &out);
  text_free(&lines);
  EXPECT_EQ(TakeText(&out),
            "Java runtimes looked at:\r\n"
            "bundled: C:\\app\\jre\\bin\\server\\jvm.dll\r\n"
            "    version 1.8.0_291 is below 17\r\n"
            "registry HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\JDK\\21: D:\\J\xC3\xA4va\r\n"
            "    no jvm.dll below this folder\r\n");
}

TEST(CandidateReport, WithoutCandidatesNamesThePlacesSearched) {
  struct Case {
    const char* places;
    const char* text;
  };
  // Each digit stands for one place, named in the order given: "14" gives JAVA_HOME for 1 and PATH
  // for 4.
  for (const Case& c : {
           Case{"14", "No Java runtime was found in the places searched: JAVA_HOME, PATH."},
           Case{"012345",
                "No Java runtime was found in the places searched: bundled jre\\ and runtime\\, "
                "JAVA_HOME, registry HKLM JRE, registry HKLM JDK, PATH, registry HKCU."},
           Case{"5", "No Java runtime was found in the places searched: registry HKCU."},
           Case{"",
                "No Java runtime was found in the places searched: none (the search order names "
                "no place)."},
       }) {
    text_t out = {};
    candidate_report_text("", c.places, &out);
    EXPECT_EQ(TakeText(&out), c.text) << c.places;
  }
}

// The cases are shared with the generator, which refuses the same addresses at build time.
TEST(CandidateReport, DownloadPageMustBeAnHttpsAddress) {
  for (const rule_cases::DownloadPage& c : rule_cases::DownloadPages()) {
    // The result is compared as a number, so an accepted address must give exactly 1.
    EXPECT_EQ(is_download_page(c.url), c.accepted ? 1 : 0) << c.url;
  }
  EXPECT_EQ(is_download_page(""), 0);
}

}  // namespace
