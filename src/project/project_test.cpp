/*
 * Pins down the values a Project starts with, what Reset puts back and what it leaves, that
 * message sets hold their own texts, and how ResolvePath treats names. ExpectDefaults is the one
 * list of defaults, used for a new project and for a reset one, with the language passed in. The
 * language comes from the environment when the project is built or reset, so the tests set their
 * environment guards before either step.
 */
#include "project/project.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testing/scratch_folder.h"

namespace {

using testing_support::CurrentFolderGuard;
using testing_support::EnvironmentGuard;
using testing_support::ScratchFolder;

// Widens byte by byte without decoding, so the text has to be ASCII: a character of several UTF-8
// bytes would turn into several units.
std::u16string Wide(const char* text) {
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// lcid is the one default that depends on the system; it must appear in VerLang, in the default
// messages and in the single message set. Setting1040 and Setting1041 are not compared here
// because Reset keeps them, so each caller checks them itself.
void ExpectDefaults(const Project& p, uint32_t lcid) {
  EXPECT_EQ(p.ProjectFile, "");
  EXPECT_EQ(p.ApplicationType, 1);
  EXPECT_EQ(p.RedirectStdOutType, 2);
  EXPECT_EQ(p.RedirectStdErrType, 2);
  EXPECT_EQ(p.Setting1033, 3);
  EXPECT_EQ(p.Setting1039, 1);
  EXPECT_EQ(p.StdOutAppend, 0);
  EXPECT_EQ(p.StdErrAppend, 0);
  EXPECT_EQ(p.AppIcon, "");
  EXPECT_EQ(p.TargetExe, "");
  EXPECT_EQ(p.TargetExe64, "");
  EXPECT_EQ(p.RedirectStdOut, "stdout.log");
  EXPECT_EQ(p.RedirectStdErr, "stderr.log");
  EXPECT_EQ(p.JvmSearchOrder, "012345");
  EXPECT_EQ(p.Classpath, "");
  EXPECT_EQ(p.EmbeddedJars, "");
  EXPECT_EQ(p.JvmDll, "");
  EXPECT_TRUE(p.JvmOptions.empty());
  EXPECT_EQ(p.JvmMinVer, "1.2.0");
  // The loop sees only values, so a failure shows the wrong number but not which field held it.
  for (int32_t v :
       {p.Setting1006, p.Setting1015, p.Setting1016, p.Setting1029, p.Setting1037, p.Setting1021,
        p.Setting1022, p.Setting1023, p.Setting1034, p.Setting1036, p.IncludeVersion}) {
    EXPECT_EQ(v, 0);
  }
  EXPECT_EQ(p.ExtractJarsLocal, 2);
  for (const std::string* text :
       {&p.Setting1011, &p.AppClass, &p.Setting1013, &p.Setting1035, &p.Setting1014, &p.Setting1038,
        &p.ServiceName, &p.ServiceDesc, &p.ServiceDependency, &p.Setting1019, &p.Setting1020,
        &p.SplashScreenBitmap, &p.ManifestFile}) {
    EXPECT_EQ(*text, "");
  }
  EXPECT_EQ(p.InstallCmd, "-install");
  EXPECT_EQ(p.UninstallCmd, "-uninstall");
  EXPECT_EQ(p.SplashScreenTitle, "Loading application...");
  EXPECT_EQ(p.SplashScreenWatch, 1);
  EXPECT_EQ(p.SplashScreenTimeout, 5);
  EXPECT_EQ(p.ManifestFileType, 1);
  EXPECT_EQ(p.VerLang, lcid);
  EXPECT_EQ(p.FileVer, (std::array<int32_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(p.ProductVer, (std::array<int32_t, 4>{1, 0, 0, 0}));
  for (const std::u16string* text :
       {&p.CompanyName, &p.FileDescription, &p.FileVersion, &p.LegalCopyright, &p.LegalTrademarks,
        &p.InternalName, &p.ProductName, &p.ProductVersion, &p.Comments}) {
    EXPECT_EQ(*text, u"");
  }
  EXPECT_EQ(p.DefaultMessages.Language, lcid);
  // The texts spelled out here fix wording and position; the loop below compares with the table
  // itself and would accept a table that had changed.
  EXPECT_EQ(p.DefaultMessages.Texts[0], u"An instance of this program is already running.");
  EXPECT_EQ(p.DefaultMessages.Texts[3],
            u"Unable to locate suitable Java Runtime (min %s) on this machine.");
  EXPECT_EQ(p.DefaultMessages.Texts[20], u"This program can only be run as a service.");
  for (size_t i = 0; i < MessageSet::kCount; ++i) {
    EXPECT_EQ(p.DefaultMessages.Texts[i], Wide(kDefaultMessageTexts[i])) << "text " << i + 1;
  }
  // An assertion that ends the function, because the next lines index the first element and an
  // empty list has none.
  ASSERT_EQ(p.MessageSets.size(), 1u);
  EXPECT_EQ(p.MessageSets[0].Language, lcid);
  EXPECT_EQ(p.MessageSets[0].Texts, p.DefaultMessages.Texts);
}

TEST(Project, StartsAtItsDefaults) {
  // LC_ALL and LC_MESSAGES outrank LANG in the POSIX locale order, so they must not hold a value
  // if LANG is to decide the language.
  EnvironmentGuard all("LC_ALL", nullptr);
  EnvironmentGuard messages("LC_MESSAGES", nullptr);
  EnvironmentGuard lang("LANG", "C.UTF-8");
  Project project;
  ExpectDefaults(project, 0x0409);
  EXPECT_EQ(project.Setting1040, "");
  EXPECT_EQ(project.Setting1041, "");
}

TEST(Project, ResetRestoresEveryDefaultButTwoSettings) {
  EnvironmentGuard all("LC_ALL", nullptr);
  EnvironmentGuard messages("LC_MESSAGES", nullptr);
  EnvironmentGuard lang("LANG", "C.UTF-8");
  Project project;
  project.AppClass = "a.Main";
  project.Classpath = "app.jar;|x.jar";
  project.TargetExe = "app.exe";
  project.JvmMinVer = "17";
  project.FileVer = {2, 3, 4, 5};
  project.CompanyName = u"Tarnwick";
  project.DefaultMessages.Texts[0] = u"changed";
  // Leaves two sets in the list, so the reset has to shrink it to one as well as restore texts.
  project.MessageSets.push_back(project.DefaultMessages);
  project.Setting1040 = "kept 1040";
  project.Setting1041 = "kept 1041";

  // The system's locale changed in between: the reset stores the new one.
  EnvironmentGuard german("LANG", "de_DE.UTF-8");
  // The second call shows that resetting is repeatable: a Reset that added its message set without
  // clearing the list would end with more than one.
  project.Reset();
  project.Reset();
  ExpectDefaults(project, 0x0407);
  EXPECT_EQ(project.Setting1040, "kept 1040");
  EXPECT_EQ(project.Setting1041, "kept 1041");
}

TEST(MessageSet, CopiesOwnTheirTexts) {
  Project project;
  MessageSet copy = project.DefaultMessages;
  copy.Texts[0] = u"Schon gestartet.";
  EXPECT_EQ(project.DefaultMessages.Texts[0], u"An instance of this program is already running.");
  MessageSet assigned;
  assigned = copy;
  // Changed after the assignment, so a text shared between copy and assigned would show up in the
  // checks below.
  copy.Texts[1] = u"other";
  EXPECT_EQ(assigned.Texts[0], u"Schon gestartet.");
  EXPECT_EQ(assigned.Texts[1], u"Error accessing file/directory: %s");
  EXPECT_EQ(assigned.Language, project.DefaultMessages.Language);
  // Sets in the list are copies: changing the defaults later does not reach them.
  project.DefaultMessages.Texts[2] = u"later";
  EXPECT_EQ(project.MessageSets[0].Texts[2], u"Error writing to file/directory: %s");
}

TEST(Project, ResolvePathExpandsNamesWithAFolderPart) {
  ScratchFolder scratch;
  CurrentFolderGuard current(scratch.path());
  // The expected paths start from the folder as the platform reports it, which can be spelled
  // differently from the scratch path, for example through a symbolic link.
  std::string here = platform::CurrentFolder();
  Project project;
  // No project file is set yet: a name with a slash becomes a full path with its dot parts
  // removed, while a bare name stays as it is. For the parent case, a current folder of /tmp/x
  // gives /tmp/icon.ico.
  const std::pair<const char*, std::string> cases[] = {
      {"/work/icon.ico", "/work/icon.ico"},
      {"/work/./sub/../icon.ico", "/work/icon.ico"},
      {"sub/icon.ico", here + "/sub/icon.ico"},
      {"./icon.ico", here + "/icon.ico"},
      {"../icon.ico", here.substr(0, here.rfind('/')) + "/icon.ico"},
      {"icon.ico", "icon.ico"},
      {"C:\\work\\icon.ico", "C:\\work\\icon.ico"},  // a backslash is an ordinary character
  };
  for (const auto& [name, resolved] : cases) {
    EXPECT_EQ(project.ResolvePath(name), resolved) << name;
  }
  // Once the project file is known, the same bare name that stayed unchanged above is placed in
  // that file's folder.
  project.ProjectFile = "/projects/app/app.xml";
  EXPECT_EQ(project.ResolvePath("icon.ico"), "/projects/app/icon.ico");
}

}  // namespace
