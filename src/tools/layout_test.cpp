/*
 * Checks Project's two path builders, ResourcePath under a chosen install folder and MakeTempName
 * under several TMPDIR values. Both depend on process-wide state, so each test changes it through
 * a scoped guard.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "platform/paths.h"
#include "project/project.h"
#include "testing/scratch_folder.h"

namespace {

using testing_support::EnvironmentGuard;

struct InstallFolderGuard {
  explicit InstallFolderGuard(const std::string& folder) {
    platform::SetInstallFolderForTesting(folder);
  }
  // Sets the staged folder, not the one in force before, so these guards do not nest.
  ~InstallFolderGuard() { platform::SetInstallFolderForTesting(OSTREL_STAGE_DIR); }
};

TEST(ResourcePath, IsTheResourceFolderOfTheInstallationAndDropsOneTrailingSeparator) {
  InstallFolderGuard install("/opt/tools/gen/");
  EXPECT_EQ(Project::ResourcePath("style.xml"), "/opt/tools/gen/res/style.xml");
  EXPECT_EQ(Project::ResourcePath("style.xml/"), "/opt/tools/gen/res/style.xml");
  // Only the last separator goes, so one of the two stays.
  EXPECT_EQ(Project::ResourcePath("sub//"), "/opt/tools/gen/res/sub/");
}

void ExpectTempName(const std::string& name, const std::string& folder) {
  // 8 + 4 + 4 digits and eight bytes of two make 32. A mismatch leaves only this helper, before
  // substr could throw on a short name.
  ASSERT_EQ(name.size(), folder.size() + 32) << name;
  EXPECT_EQ(name.substr(0, folder.size()), folder);
  for (char c : name.substr(folder.size())) {
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << name;
  }
}

TEST(MakeTempName, Is32UpperCaseHexDigitsInTheTemporaryFolder) {
  struct Case {
    const char* tmpdir;
    const char* folder;
  };
  const Case cases[] = {
      {"/var/tmp/private", "/var/tmp/private/"},
      {"/var/tmp/private/", "/var/tmp/private/"},
      {"", "/tmp/"},
      {nullptr, "/tmp/"},
  };
  for (const Case& c : cases) {
    EnvironmentGuard tmpdir("TMPDIR", c.tmpdir);
    std::set<std::string> names;
    for (int i = 0; i < 100; ++i) {
      std::string name = Project::MakeTempName();
      ExpectTempName(name, c.folder);
      // The set merges equal names, so a repeat leaves fewer than 100.
      names.insert(name);
    }
    EXPECT_EQ(names.size(), 100u) << "temporary names repeat";
  }
}

}  // namespace
