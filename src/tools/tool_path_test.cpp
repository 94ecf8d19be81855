#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/process.h"
#include "project/project.h"

namespace {

TEST(ToolPath, JoinsInstallationToolchainAndFile) {
  platform::SetInstallFolderForTesting("/opt/Tools/Gen/");
  EXPECT_EQ(Project::ToolPath("w64", "ld.exe"), "/opt/Tools/Gen/w64/ld.exe");
  EXPECT_EQ(Project::ToolPath("w32", "unzip.exe"), "/opt/Tools/Gen/w32/unzip.exe");
  EXPECT_EQ(Project::ToolPath("w64", ""), "/opt/Tools/Gen/w64");
  platform::SetInstallFolderForTesting("");
  // The real installation folder is the program's own.
  EXPECT_EQ(Project::ToolPath("w32", "ld.exe"), platform::InstallFolder() + "w32/ld.exe");
  EXPECT_EQ(platform::InstallFolder().back(), '/');
  platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR);
}

// Plain paths only gain the quotes. A quote, or backslashes before one, are escaped the way a
// program's start-up code reads them back, so that no name can end the quoting and add words.
TEST(QuoteArgument, QuotesSoThatTheProgramReadsTheTextBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"/work/My Files/app.jar", "\"/work/My Files/app.jar\""},
      {"C:\\My Files\\app.jar", "\"C:\\My Files\\app.jar\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"C:\\dir\\", "\"C:\\dir\\\\\""},
      {"", "\"\""},
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(Project::QuoteArgument(text), quoted);
    std::vector<std::string> words =
        platform::SplitCommandLine("tool " + Project::QuoteArgument(text) + " next");
    ASSERT_EQ(words.size(), 3u) << text;
    EXPECT_EQ(words[1], text);
    EXPECT_EQ(words[2], "next");
  }
  // Names a user may give a folder: each reaches the tool as one word, unchanged.
  for (const char* text : {"/tmp/x$(touch y)`z`;'\"\n\\\" -o a", "-lx", "@app", "\"\"\"\\"}) {
    std::vector<std::string> words =
        platform::SplitCommandLine("tool -o " + Project::QuoteArgument(text));
    ASSERT_EQ(words.size(), 3u) << text;
    EXPECT_EQ(words[2], text);
  }
}

}  // namespace
