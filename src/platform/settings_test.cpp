/*
 * Checks the ini-file reader against real files in scratch folders. One test walks a table of file
 * contents and expected results; the other looks at what a read leaves on disk and where the
 * folder is sought. Both steer the reader through environment variables set before the call, which
 * works because it looks them up anew each time.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/scratch_folder.h"

namespace {

using testing_support::EnvironmentGuard;
using testing_support::ScratchFolder;

struct SettingCase {
  const char* conf;  // contents of Korvane.conf; null: no file
  std::string traceFile;
};

TEST(TraceFileSetting, IsReadFromTheGeneralSectionByTheIniRules) {
  // In the case ending in "; note", the unquoted semicolon ends the value and the blank before it
  // is cut, while the blank in "a b" stays because other text follows it.
  const SettingCase cases[] = {
      {nullptr, ""},
      {"", ""},
      {"[General]\nTraceFile=/tmp/trace.txt\n", "/tmp/trace.txt"},
      {"[General]\r\nTraceFile = /tmp/trace.txt  \r\n", "/tmp/trace.txt"},
      {"[General]\nTraceFile=/tmp/trace.txt", "/tmp/trace.txt"},
      {"[General]\nOther=1\n\n[Other]\nTraceFile=/tmp/no.txt\n", ""},
      {"[Other]\nTraceFile=/tmp/no.txt\n[General]\nTraceFile=/tmp/yes.txt\n", "/tmp/yes.txt"},
      {"[General]\ntracefile=/tmp/no.txt\n", ""},
      {"; comment\n[General]\nTraceFile=/tmp/a b/100%s.txt ; note\n", "/tmp/a b/100%s.txt"},
      {"[General]\nTraceFile=\"/tmp/with, comma ;.txt \"\n", "/tmp/with, comma ;.txt "},
      {"[General]\nTraceFile=/tmp/back\\\\slash\\\"q.txt\n", "/tmp/back\\slash\"q.txt"},
      {"[General]\nTraceFile=/tmp/tr\xC3\xA4\x63\x65.txt\n", "/tmp/tr\xC3\xA4\x63\x65.txt"},
      {"[General]\nTraceFile=\n", ""},
      // Values that are not one text: a list, a typed value.
      {"[General]\nTraceFile=/tmp/a, /tmp/b\n", ""},
      {"[General]\nTraceFile=@Invalid()\n", ""},
      {"[General]\nTraceFile=@@at.txt\n", "@at.txt"},
  };
  for (const SettingCase& c : cases) {
    // Each case has its own folder, so a file written for one is not read by the next.
    ScratchFolder config;
    EnvironmentGuard xdg("XDG_CONFIG_HOME", config.path().c_str());
    if (c.conf != nullptr) config.Write("Tarnwick/Korvane.conf", c.conf);
    EXPECT_EQ(platform::ReadTraceFileSetting(), c.traceFile)
        << "file: " << (c.conf ? c.conf : "(none)");
  }
}

TEST(TraceFileSetting, CreatesTheVendorFolderOnly) {
  ScratchFolder config;
  std::string home = config.Path("home/.config");
  {
    EnvironmentGuard xdg("XDG_CONFIG_HOME", (config.path() + "/xdg").c_str());
    // No file exists yet, hence the empty result, but the call still creates both missing levels,
    // xdg and Tarnwick.
    EXPECT_EQ(platform::ReadTraceFileSetting(), "");
    struct stat st;
    EXPECT_EQ(stat(config.Path("xdg/Tarnwick").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_NE(stat(config.Path("xdg/Tarnwick/Korvane.conf").c_str(), &st), 0);
  }
  {
    // Without XDG_CONFIG_HOME the folder lies in ~/.config.
    EnvironmentGuard xdg("XDG_CONFIG_HOME", nullptr);
    EnvironmentGuard homeVariable("HOME", config.Path("home").c_str());
    config.Write("home/.config/Tarnwick/Korvane.conf", "[General]\nTraceFile=/tmp/h.txt\n");
    EXPECT_EQ(platform::ReadTraceFileSetting(), "/tmp/h.txt");
  }
}

}  // namespace
