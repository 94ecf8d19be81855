// The table of project-file keys as a whole: what a settings form and "ostrelc init" draw from it,
// and that every key reads back the value it writes.
#include "project/project_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "testing/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;

std::string KeyName(const ProjectKey& key) {
  return std::string(key.section) + "." + key.name;
}

// Each key is one a form can show: named, explained, with a rule its kind can use, once, and
// beside the other keys of its section (the file writes a section's heading once).
TEST(ProjectKeys, EveryKeyDescribesItselfForAForm) {
  std::set<std::string> names;
  std::set<std::string> closedSections;
  std::string section;
  for (const ProjectKey& key : ProjectKeys()) {
    std::string name = KeyName(key);
    EXPECT_TRUE(names.insert(name).second) << name << " is declared twice";
    if (section != key.section) {
      EXPECT_TRUE(closedSections.insert(section).second || section.empty())
          << "the keys of [" << section << "] are not together";
      EXPECT_EQ(closedSections.count(key.section), 0u)
          << "the keys of [" << key.section << "] are not together";
      section = key.section;
    }
    EXPECT_NE(std::string(key.label), "") << name;
    EXPECT_NE(std::string(key.help), "") << name;
    EXPECT_EQ(std::string(key.help).find('\n'), std::string::npos) << name;
    EXPECT_NE(key.store, nullptr) << name;
    EXPECT_NE(key.load, nullptr) << name;
    switch (key.kind) {
      case KeyKind::Enum:
        EXPECT_GE(key.rule.choices.size(), 2u) << name;
        break;
      case KeyKind::Number:
        EXPECT_LT(key.rule.lowest, key.rule.highest) << name;
        break;
      case KeyKind::Message:
        EXPECT_GT(key.rule.maxUnits, 0u) << name;
        break;
      default:
        break;
    }
  }
}

// Settings with every default for a JAR in a scratch folder, applied to a project.
class KeyRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = DefaultBuildSettings(scratch_.Write("app.jar", "PK"));
    project_.AppClass = "a.Main";
    ApplyBuildSettings(settings_, project_);
  }

  // The key as the settings write it, read back into them, written again.
  std::string ReadBack(const ProjectKey& key, const std::string& text) {
    toml::table root =
        toml::parse("[" + std::string(key.section) + "]\n" + key.name + " = " + text + "\n");
    BuildSettings settings = settings_;
    ReadProjectKeys(root, "test.toml", true, scratch_.path(), settings);
    Project project;
    project.AppClass = "a.Main";
    ApplyBuildSettings(settings, project);
    return KeyValueText(key, key.load(settings, project, KeyStyle::Resolved));
  }

  ScratchFolder scratch_;
  BuildSettings settings_;
  Project project_;
};

TEST_F(KeyRoundTrip, EveryKeyReadsBackWhatItWrites) {
  for (const ProjectKey& key : ProjectKeys()) {
    std::vector<std::string> texts = {
        KeyValueText(key, key.load(settings_, project_, KeyStyle::Resolved))};
    // Besides the default, the values at the ends of its kind's rule.
    switch (key.kind) {
      case KeyKind::Boolean:
        texts = {"true", "false"};
        break;
      case KeyKind::Number:
        texts.push_back(std::to_string(key.rule.lowest));
        texts.push_back(std::to_string(key.rule.highest));
        break;
      case KeyKind::Enum:
        for (size_t i = 0; i < key.rule.choices.size(); ++i) {
          texts.push_back(KeyValueText(key, KeyValue{static_cast<int64_t>(i)}));
        }
        break;
      default:
        break;
    }
    for (const std::string& text : texts) {
      try {
        EXPECT_EQ(ReadBack(key, text), text) << KeyName(key);
      } catch (const std::exception& error) {
        ADD_FAILURE() << KeyName(key) << " = " << text << ": " << error.what();
      }
    }
  }
}

}  // namespace
