#include <gtest/gtest.h>

#include "platform/paths.h"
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

TEST(QuoteArgument, AddsQuotesAndEscapesNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"/work/My Files/app.jar", "\"/work/My Files/app.jar\""},
      {"C:\\My Files\\app.jar", "\"C:\\My Files\\app.jar\""},
      {"a\"b", "\"a\"b\""},
      {"", "\"\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(Project::QuoteArgument(text), quoted);
}

}  // namespace
