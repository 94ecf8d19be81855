/*
 * Feeds tables of raw text to the parsers that settle where to search: an order string, a folder
 * name, a PATH value and a JAVA_HOME value. Each case pairs the text with the exact result
 * expected. The PATH and JAVA_HOME parsers write into a text_t that the test zeroes first and
 * frees afterwards.
 */
#include "search_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty order stands for all six places, yet a text without a usable digit, such as "xyz",
// gives none. In "x9;1" the 9 lies outside 0 to 5 and is dropped.
TEST(SearchPlaces, EachPlaceOnceInTheOrderFirstNamed) {
  struct Case {
    std::string order;
    const char* places;
  };
  for (const Case& c : std::vector<Case>{
           {"", "012345"},
           {"012345", "012345"},
           {"10", "10"},
           {std::string(3000, '1'), "1"},
           {"x9;1", "1"},
           {"5a4b3c2d1e0f", "543210"},
           {"1212121233", "123"},
           {"xyz", ""},
       }) {
    // Six distinct digits and the terminating null fill this exactly, so the order of 3000 ones
    // fits only because repeats are dropped.
    char places[7];
    search_places(c.order.c_str(), places);
    EXPECT_STREQ(places, c.places) << c.order.substr(0, 20);
  }
}

TEST(IsFullPath, OnlyWhatTheCurrentFolderCannotChange) {
  for (const char* full : {"C:\\", "c:/jdk", "Z:\\a b\\bin", "\\\\server\\share\\bin",
                           "\\\\?\\C:\\jdk\\bin", "//server/share"}) {
    EXPECT_TRUE(is_full_path(full)) << full;
  }
  // "C:jdk" depends on the current folder of drive C, and a single leading slash on the current
  // drive, so neither counts as full.
  for (const char* relative : {"", ".", "bin", ".\\bin", "..\\jdk", "C:", "C:jdk\\bin",
                               "\\jdk\\bin", "/jdk/bin", "1:\\x"}) {
    EXPECT_FALSE(is_full_path(relative)) << relative;
  }
}

TEST(PathNextFolder, TakesOnlyFullFoldersFromThePathValue) {
  struct Case {
    const char* path;
    std::vector<std::string> folders;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {";;;", {}},
           {"C:\\a;D:\\b", {"C:\\a", "D:\\b"}},
           {".;C:\\a;;bin;..\\x; ;\\rooted;C:rel;Z:\\z\\", {"C:\\a", "Z:\\z\\"}},
           {"\"C:\\Program Files\\x;y\\bin\";C:\\w", {"C:\\Program Files\\x;y\\bin", "C:\\w"}},
           {"  C:\\padded\\bin  ;\\\\host\\share\\bin",
            {"C:\\padded\\bin", "\\\\host\\share\\bin"}},
           {"\".\";\"\"", {}},
           {"C:\\last;", {"C:\\last"}},
           {"\"C:\\unclosed;D:\\x", {"C:\\unclosed;D:\\x"}},
       }) {
    std::vector<std::string> folders;
    text_t folder = {};
    // The call moves cursor on, which leaves c.path whole for the failure message; folder is
    // reused from round to round.
    for (const char* cursor = c.path; path_next_folder(&cursor, &folder);) {
      folders.push_back(text_str(&folder));
    }
    text_free(&folder);
    EXPECT_EQ(folders, c.folders) << c.path;
  }
}

// Quotes and blanks a user typed around JAVA_HOME are not part of the folder.
TEST(HomeVariableFolder, DropsQuotesAndBlanksAsAPathEntryDoes) {
  struct Case {
    const char* value;
    const char* folder;
  };
  for (const Case& c : std::vector<Case>{
           {"C:\\jdk", "C:\\jdk"},
           {"\"C:\\Program Files\\Java\\jdk-17\"", "C:\\Program Files\\Java\\jdk-17"},
           {"  C:\\jdk\t ", "C:\\jdk"},
           {" \"C:\\jdk\\\" ", "C:\\jdk\\"},
           {"\" C:\\jdk \"", "C:\\jdk"},
           {"C:\\a;b\\jdk", "C:\\a;b\\jdk"},  // one folder: no list
           {"\"\"", ""},
           {"   ", ""},
           {"rel home", "rel home"},  // still relative: made full from the current folder later
       }) {
    text_t folder = {};
    home_variable_folder(c.value, &folder);
    EXPECT_STREQ(text_str(&folder), c.folder) << c.value;
    text_free(&folder);
  }
}

}  // namespace
