/*
 * Holds the program's one Project, its defaults and the resolving of names against the project
 * file. Defaults come in two steps: the tagged constructor sets the fixed ones, then Reset adds
 * what depends on the system locale and the message texts.
 */
#include "project/project.h"

#include <initializer_list>

#include "launcher_contract.h"
#include "platform/locale.h"
#include "platform/paths.h"

#define OSTREL_MESSAGE_ITEM(text) text,
// A message added to the contract without adjusting kCount stops the build here, before any array
// is indexed wrongly.
static_assert(MessageSet::kCount == MSG_COUNT &&
              std::initializer_list<const char*>{MSG_DEFAULT_TEXTS(OSTREL_MESSAGE_ITEM)}.size() ==
                  MSG_COUNT);
const std::array<const char*, MessageSet::kCount> kDefaultMessageTexts = {
    MSG_DEFAULT_TEXTS(OSTREL_MESSAGE_ITEM)};
#undef OSTREL_MESSAGE_ITEM

Project CurrentProject;

Project::Project() {
  Reset();
}

// Assigns from the tagged constructor because the default one calls Reset itself and would recurse
// without end.
void Project::Reset() {
  // Setting1040 and Setting1041 keep their values across resets.
  std::string keep1040 = std::move(Setting1040);
  std::string keep1041 = std::move(Setting1041);
  *this = Project(DefaultsTag{});
  Setting1040 = std::move(keep1040);
  Setting1041 = std::move(keep1041);

  uint32_t lcid = platform::SystemDefaultLcid();
  VerLang = lcid;
  DefaultMessages.Language = lcid;
  for (int i = 0; i < MessageSet::kCount; ++i) {
    const char* text = kDefaultMessageTexts[static_cast<size_t>(i)];
    DefaultMessages.Texts[static_cast<size_t>(i)] =
        std::u16string(text, text + std::char_traits<char>::length(text));
  }
  MessageSets.clear();
  MessageSets.push_back(DefaultMessages);
}

Project::Project(DefaultsTag) {
  RedirectStdOut = "stdout.log";
  RedirectStdErr = "stderr.log";
  JvmSearchOrder = "012345";
  JvmMinVer = "1.2.0";
  InstallCmd = "-install";
  UninstallCmd = "-uninstall";
  SplashScreenTitle = "Loading application...";
}

std::string Project::ResolvePath(const std::string& name) const {
  if (platform::FileNameStart(name) > 0) return platform::FullPath(name);
  // While ProjectFile is empty the prefix is empty too, and a bare name comes back unchanged.
  return ProjectFile.substr(0, platform::FileNameStart(ProjectFile)) + name;
}
