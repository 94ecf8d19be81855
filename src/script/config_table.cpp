// The configuration table: every launcher setting as one narrow string under a fixed id, in the
// neutral language that opens the script.
#include <cstdio>
#include <string>
#include <vector>

#include "launcher_contract.h"
#include "project/failure.h"
#include "project/project.h"
#include "script/limits.h"
#include "script/script.h"

// A string table entry holds at most kStringEntryUnits UTF-16 units; the resource compiler stores
// a longer one with its length cut to 16 bits, that is without most of its text, and slows down
// on it out of all proportion. A narrow text never gives more UTF-16 units than it has bytes, so
// its bytes are held to that limit. The main class is carried as two digits per byte.
std::string Project::ConfigEntryFault(const ConfigEntry& entry) {
  if (entry.number) return std::string();
  if (entry.value.size() > kStringEntryUnits) {
    size_t perByte = entry.id == CFG_MAIN_CLASS ? 2 : 1;
    return "is too long for the launcher: " + std::to_string(entry.value.size() / perByte) +
           " bytes, at most " + std::to_string(kStringEntryUnits / perByte);
  }
  if (entry.value == CFG_EMPTY_MARKER) {
    return std::string("is \"") + CFG_EMPTY_MARKER +
           "\", which the launcher reads as an empty value; write \"\" for that";
  }
  return std::string();
}

// The text of any length is encoded; a fixed capacity would cut long class names short and so
// leave the launcher with the wrong main class.
std::string EncodeFolderName(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  static const char kKey[FOLDER_KEY_SIZE] = FOLDER_KEY;
  std::string encoded;
  encoded.reserve(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned mixed =
        static_cast<unsigned char>(text[i]) ^ static_cast<unsigned char>(kKey[i % FOLDER_KEY_SIZE]);
    encoded += kDigits[mixed >> 4];
    encoded += kDigits[mixed & 0x0F];
  }
  return encoded;
}

std::vector<Project::ConfigEntry> Project::ConfigEntries() const {
  std::vector<ConfigEntry> entries;
  auto number = [&entries](int id, int32_t value) {
    entries.push_back({id, std::to_string(value), true});
  };
  auto text = [&entries](int id, const std::string& value) {
    entries.push_back({id, value, false});
  };

  text(CFG_JVM_MIN_VER, JvmMinVer);
  text(CFG_JVM_DLL, JvmDll);
  // The options the JAR's manifest asks for come first, each guarded by its lowest version.
  std::string options = ManifestJvmOptions(Manifest.options);
  std::string own = TranslateJvmOptions(JvmOptions);
  if (!options.empty() && !own.empty()) options += ' ';
  text(CFG_JVM_OPTIONS, options + own);
  text(CFG_CLASSPATH, FlattenList(Classpath));
  // A runtime copied beside the launcher is searched first: the bundled place (0) leads, and
  // without fallback it is the only place.
  std::string order = JvmSearchOrder;
  if (BundleMode == 1 && (!BundleRuntime.empty() || !BundleRuntime64.empty())) {
    std::string rest;
    for (char c : order) {
      if (c != '0') rest += c;
    }
    order = BundleFallback != 0 ? "0" + rest : "0";
  }
  text(CFG_JVM_SEARCH_ORDER, order);
  number(CFG_SETTING_1006, Setting1006);
  number(CFG_EXTRACT_JARS_LOCAL, ExtractJarsLocal);
  text(CFG_INSTALL_CMD, InstallCmd);
  text(CFG_UNINSTALL_CMD, UninstallCmd);
  text(CFG_SERVICE_MODE_ARG, "-startlauncherinservicemode");
  text(CFG_SETTING_1011, Setting1011);
  text(CFG_MAIN_CLASS, EncodeFolderName(AppClass));
  text(CFG_SINGLE_INSTANCE, Setting1013);
  text(CFG_DOWNLOAD_PAGE, Setting1014);
  number(CFG_SETTING_1015, Setting1015);
  number(CFG_SETTING_1016, Setting1016);
  text(CFG_SERVICE_NAME, ServiceName);
  text(CFG_SERVICE_DESC, ServiceDesc);
  text(CFG_SERVICE_STOP_CLASS, Setting1019);
  text(CFG_SERVICE_STOP_METHOD, Setting1020);
  number(CFG_SERVICE_STOP_TIMEOUT, Setting1021);
  number(CFG_SERVICE_RESTART_DELAY, Setting1022);
  number(CFG_SERVICE_RESTARTS, Setting1023);
  text(CFG_SERVICE_DEPENDENCY, FlattenList(ServiceDependency));
  number(CFG_STDOUT_TYPE, RedirectStdOutType);
  number(CFG_STDERR_TYPE, RedirectStdErrType);
  text(CFG_STDOUT_FILE, RedirectStdOut);
  text(CFG_STDERR_FILE, RedirectStdErr);
  number(CFG_STDOUT_APPEND, StdOutAppend);
  number(CFG_STDERR_APPEND, StdErrAppend);
  number(CFG_SETTING_1029, Setting1029);
  text(CFG_SPLASH_TITLE, SplashScreenTitle);
  number(CFG_SPLASH_WATCH, SplashScreenWatch);
  number(CFG_SPLASH_TIMEOUT, SplashScreenTimeout);
  number(CFG_SETTING_1033, Setting1033);
  number(CFG_SERVICE_RESET_PERIOD, Setting1034);
  text(CFG_SETTING_1035, Setting1035);
  number(CFG_SERVICE_ONLY, Setting1036);
  number(CFG_SETTING_1037, Setting1037);
  text(CFG_SETTING_1038, Setting1038);
  number(CFG_SETTING_1039, Setting1039);
  text(CFG_SETTING_1040, Setting1040);
  text(CFG_SETTING_1041, Setting1041);
  number(CFG_CLASS_DATA_SHARING, ClassDataSharing);
  return entries;
}

void Project::WriteConfigTable(std::FILE* script) const {
  std::vector<ConfigEntry> entries = ConfigEntries();
  // The last guard: the settings are checked when they are read, so a user never meets this.
  for (const ConfigEntry& entry : entries) {
    std::string fault = ConfigEntryFault(entry);
    if (fault.empty()) continue;
    std::vector<std::string> keys = ConfigEntryKeys(entry.id);
    std::string name = keys.empty() ? "Entry " + std::to_string(entry.id) : keys.front();
    throw RuntimeException(name + ": " + fault + ".");
  }
  std::fprintf(script, "STRINGTABLE DISCARDABLE\n");
  std::fprintf(script, "BEGIN\n");
  for (const ConfigEntry& entry : entries) {
    std::string value = entry.value.empty() ? std::string(CFG_EMPTY_MARKER) : entry.value;
    std::fprintf(script, "%d %s\n", entry.id, RcString(value).c_str());
  }
  std::fprintf(script, "END\n");
}
