/*
 * Checks the naming rule from two sides: a shared table gives each JAR name its launcher names,
 * with and without a folder in front, and a local table checks that dots in folder names are left
 * alone.
 */
#include "project/target_name.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/target_name_cases.h"

namespace {

TEST(TargetExeName, EveryCaseOfTheTable) {
  for (const auto& c : testing_support::kTargetNameCases) {
    std::string folder = std::string("/work/") + c.folder;
    // With an empty folder the text is /work/, which has its slash already; a named folder gets
    // one here.
    if (folder.back() != '/') folder += '/';
    EXPECT_EQ(TargetExeName(folder + c.jar), c.exe) << folder << c.jar;
    EXPECT_EQ(TargetExeName(folder + c.jar, "-x64"), c.exe64) << folder << c.jar;
    EXPECT_EQ(TargetExeName(c.jar), c.exe) << c.jar;  // no folder at all
  }
}

TEST(WithoutExtension, KeepsTheFolderWhateverItsDots) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/work/app.jar", "/work/app"},
      {"/wo.rk/app", "/wo.rk/app"},
      {"/wo.rk/.jar", "/wo.rk/.jar"},
      {"/wo.rk/.hidden.jar", "/wo.rk/.hidden"},
      {"rel.d/app.tar.JAR", "rel.d/app.tar"},
      {"/a/...", "/a/..."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutExtension(c.path), c.expected) << c.path;
}

}  // namespace
