#include "project/project.h"

#include "platform/locale.h"
#include "platform/paths.h"

const std::array<const char*, MessageSet::kCount> kDefaultMessageTexts = {
    "An instance of this program is already running.",
    "Error accessing file/directory: %s",
    "Error writing to file/directory: %s",
    "Unable to locate suitable Java Runtime (min %s) on this machine.",
    "Unable to load JVM: %s",
    "Unable to locate JNI interfaces in %s",
    "Unable to create JVM instance using %s",
    "Unable to attach thread to the JVM.",
    "Error locating class: %s",
    "Error locating method: %s",
    "Error instantiating object: %s",
    "Error assigning string argument: %s",
    "Error invoking method: %s",
    "Service installed: %s",
    "Service uninstalled: %s",
    "Service is already installed: %s",
    "The %s service has started.",
    "The %s service has stopped.",
    "The %s service failed to start.",
    "The %s service has timed out during a stop request and will be terminated.",
    "This program can only be run as a service.",
};

Project CurrentProject;

Project::Project() {
  Reset();
}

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
  for (char c : name) {
    if (platform::IsFolderSeparator(c)) return platform::FullPath(name);
  }
  size_t folderEnd = 0;
  for (size_t i = 0; i < ProjectFile.size(); ++i) {
    if (platform::IsFolderSeparator(ProjectFile[i])) folderEnd = i + 1;
  }
  return ProjectFile.substr(0, folderEnd) + name;
}
