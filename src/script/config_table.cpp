// The configuration table: every launcher setting as one narrow string under a fixed id, in the
// neutral language that opens the script.
#include <cstdio>
#include <string>

#include "launcher_contract.h"
#include "project/failure.h"
#include "project/project.h"
#include "script/limits.h"

std::string Project::EscapeRcString(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\"\"";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

namespace {

struct SettingName {
  int id;
  const char* name;
};

// The project setting behind each text entry, for messages. Entries not listed are named by id.
constexpr SettingName kSettingNames[] = {
    {CFG_JVM_MIN_VER, "JvmMinVer"},
    {CFG_JVM_DLL, "JvmDll"},
    {CFG_JVM_OPTIONS, "JvmOptions"},
    {CFG_CLASSPATH, "Classpath"},
    {CFG_JVM_SEARCH_ORDER, "JvmSearchOrder"},
    {CFG_INSTALL_CMD, "InstallCmd"},
    {CFG_UNINSTALL_CMD, "UninstallCmd"},
    {CFG_MAIN_CLASS, "AppClass (the main class)"},
    {CFG_SERVICE_NAME, "ServiceName"},
    {CFG_SERVICE_DESC, "ServiceDesc"},
    {CFG_SERVICE_DEPENDENCY, "ServiceDependency"},
    {CFG_STDOUT_FILE, "RedirectStdOut"},
    {CFG_STDERR_FILE, "RedirectStdErr"},
    {CFG_SPLASH_TITLE, "SplashScreenTitle"},
};

// A string table entry holds at most kStringEntryUnits UTF-16 units; the resource compiler stores
// a longer one with its length cut to 16 bits, that is without most of its text, and slows down
// on it out of all proportion. A narrow text never gives more UTF-16 units than it has bytes, so
// its bytes are held to that limit. The main class is carried as two digits per byte.
void RequireEntryFits(int id, const std::string& value) {
  if (value.size() <= kStringEntryUnits) return;
  std::string name = "Setting" + std::to_string(id);
  for (const SettingName& known : kSettingNames) {
    if (known.id == id) name = known.name;
  }
  size_t perByte = id == CFG_MAIN_CLASS ? 2 : 1;
  throw RuntimeException(
      name + " is too long for the launcher: " + std::to_string(value.size() / perByte) +
      " bytes, at most " + std::to_string(kStringEntryUnits / perByte) + ".");
}

}  // namespace

void Project::WriteStringEntry(std::FILE* script, int id, const std::string& value) {
  RequireEntryFits(id, value);
  if (value.empty()) {
    std::fprintf(script, "%d \"%s\"\n", id, CFG_EMPTY_MARKER);
  } else {
    std::fprintf(script, "%d \"%s\"\n", id, EscapeRcString(value).c_str());
  }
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

void Project::WriteConfigTable(std::FILE* script) const {
  auto number = [script](int id, int32_t value) {
    std::fprintf(script, "%d \"%d\"\n", id, static_cast<int>(value));
  };
  auto text = [script](int id, const std::string& value) { WriteStringEntry(script, id, value); };

  std::fprintf(script, "STRINGTABLE DISCARDABLE\n");
  std::fprintf(script, "BEGIN\n");
  text(CFG_JVM_MIN_VER, JvmMinVer);
  text(CFG_JVM_DLL, JvmDll);
  text(CFG_JVM_OPTIONS, TranslateJvmOptions(FlattenList(JvmOptions, true)));
  text(CFG_CLASSPATH, FlattenList(Classpath, false));
  text(CFG_JVM_SEARCH_ORDER, JvmSearchOrder);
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
  text(CFG_SERVICE_DEPENDENCY, FlattenList(ServiceDependency, false));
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
  std::fprintf(script, "END\n");
}
