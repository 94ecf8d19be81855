#include "project/project_keys.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "candidate_report.h"
#include "input/embedded_names.h"
#include "java_version.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "project/setting_text.h"
#include "script/limits.h"

namespace {

// ---- writing values ----

// The text as a TOML string in toml++'s own form, letters beyond ASCII as they are.
std::string TomlString(const std::string& text) {
  std::ostringstream out;
  out << toml::toml_formatter{toml::value<std::string>{text},
                              toml::format_flags::allow_unicode_strings};
  return out.str();
}

// The text with every byte outside printable ASCII shown as "\x" and two hexadecimal digits, for
// a message about text that is not UTF-8.
std::string ShownBytes(const std::string& text) {
  std::string shown;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", u);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

// A value as a TOML string that reads back byte for byte. TOML holds only UTF-8: any other text
// cannot be written, and is refused rather than changed.
std::string Quote(const std::string& text) {
  if (!IsValidUtf8(text)) {
    throw ProjectFileError("is not valid UTF-8, which a project file cannot hold: " +
                           ShownBytes(text));
  }
  return TomlString(text);
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

std::string Array(const std::vector<std::string>& items) {
  std::string text = "[";
  for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? ", " : "") + Quote(items[i]);
  return text + "]";
}

// The items of a list text; the ";" that ends each class-path item is not part of the item.
std::vector<std::string> ListItems(const std::string& list, bool dropSemicolon) {
  std::vector<std::string> items;
  for (std::string& item : Project::SplitList(list)) {
    if (dropSemicolon && !item.empty() && item.back() == ';') item.pop_back();
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

// The language tag of a locale id ("de-DE"); empty when there is none.
std::string TagOfLocale(uint32_t lcid) {
  std::string tag = platform::LanguageTagOfLcid(lcid);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

std::string Version(const std::array<int32_t, 4>& v) {
  return Quote(std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) +
               "." + std::to_string(v[3]));
}

// ---- reading values ----

// "file:line: " or "origin: ".
std::string Where(const std::string& origin, const toml::source_region& where, bool withLine) {
  if (!withLine) return origin + ": ";
  return origin + ":" + std::to_string(where.begin.line) + ": ";
}

using Choices = std::initializer_list<const char*>;

/// The name a key goes by in messages: its own, or that of the flag that set it.
using KeyName = std::function<std::string(const std::string&)>;

class Field {
 public:
  /// origin names where the value comes from: a file (its line is added) or, with withLine
  /// false, the command line.
  Field(const toml::node& node, std::string key, const std::string& origin,
        const std::string& folder, bool withLine)
      : node_(node), key_(std::move(key)), origin_(origin), folder_(folder), withLine_(withLine) {}

  [[noreturn]] void Fail(const std::string& reason) const {
    throw ProjectFileError(Where(origin_, node_.source(), withLine_) + key_ + ": " + reason);
  }

  /// A text of a name, path, class, option or argument: no control character.
  std::string Text() const { return Checked(TextKind::Plain); }
  /// A text a person reads, as UTF-16: tabs and line breaks kept; at most maxUnits units.
  std::u16string Wide(size_t maxUnits) const {
    std::u16string wide = Utf16Of(Checked(TextKind::Display));
    if (wide.size() > maxUnits) {
      Fail("is too long for the launcher: " + std::to_string(wide.size()) +
           " UTF-16 units, at most " + std::to_string(maxUnits));
    }
    return wide;
  }
  bool Boolean() const {
    const auto* value = node_.as_boolean();
    if (value == nullptr) Fail("must be true or false");
    return value->get();
  }
  int32_t Integer(int64_t lowest, int64_t highest) const {
    const auto* value = node_.as_integer();
    if (value == nullptr) Fail("must be a whole number");
    int64_t number = value->get();
    if (number < lowest || number > highest) {
      Fail("must be between " + std::to_string(lowest) + " and " + std::to_string(highest));
    }
    return static_cast<int32_t>(number);
  }
  std::vector<std::string> Texts() const {
    const auto* array = node_.as_array();
    if (array == nullptr) Fail("must be an array of strings");
    std::vector<std::string> items;
    for (const toml::node& item : *array) {
      items.push_back(Field(item, key_, origin_, folder_, withLine_).Text());
      if (items.back().empty()) Fail("must not hold an empty string");
    }
    return items;
  }
  /// Class-path items, none holding ";", which separates them in the launcher's class path.
  std::vector<std::string> ClassPathItems() const {
    std::vector<std::string> items = Texts();
    for (const std::string& item : items) {
      if (item.find(';') != std::string::npos) {
        Fail("an item must not hold \";\", which separates the launcher's class-path items: " +
             Quote(item));
      }
    }
    return items;
  }
  /// One of the words, as its position.
  int Choice(Choices words) const {
    std::string text = Text();
    int index = 0;
    std::string list;
    for (const char* word : words) {
      if (text == word) return index;
      list += (index > 0 ? ", " : "") + Quote(word);
      ++index;
    }
    Fail("must be one of " + list);
  }
  /// A path relative to the project file's folder, as a full path, that must exist.
  std::string Existing(const std::string& path, bool folderAllowed, bool fileAllowed) const {
    if (path.empty()) Fail("must not be empty");
    std::string full = platform::FullPathFrom(folder_, path);
    platform::PathKind kind = platform::Classify(full);
    if (kind == platform::PathKind::Missing) Fail("no such file or folder: " + full);
    if (kind == platform::PathKind::Folder && !folderAllowed) Fail("is a folder: " + full);
    if (kind == platform::PathKind::File && !fileAllowed) Fail("is not a folder: " + full);
    return full;
  }
  std::string ExistingFile() const { return Existing(Text(), false, true); }
  /// An existing file, or empty for none.
  std::string OptionalFile() const {
    std::string text = Text();
    return text.empty() ? text : Existing(text, false, true);
  }
  /// A plain file name: no folder part.
  std::string FileName() const {
    std::string text = Text();
    if (text.empty() || platform::FileNameStart(text) != 0 || text == "." || text == "..") {
      Fail("must be a file name without a folder");
    }
    return text;
  }

  std::array<int32_t, 4> VersionValue() const {
    std::string text = Text();
    try {
      return ParseFileVersion(text);
    } catch (const ProjectFileError& reason) {
      Fail(reason.what());
    }
  }

 private:
  // Every text a user gives passes here: a project file's (which TOML already holds to UTF-8) and
  // a flag's alike.
  std::string Checked(TextKind kind) const {
    const auto* value = node_.as_string();
    if (value == nullptr) Fail("must be a string");
    const std::string& text = value->get();
    std::string fault = SettingTextFault(text, kind);
    if (!fault.empty()) Fail(fault);
    return text;
  }

  const toml::node& node_;
  std::string key_;
  const std::string& origin_;
  const std::string& folder_;
  bool withLine_;
};

constexpr Choices kOutputModes = {"discard", "file", "auto"};
constexpr Choices kExtractPlaces = {"app-folder", "app-subfolder", "temp"};
constexpr Choices kManifestKinds = {"style", "admin", "combine"};
constexpr Choices kInstanceModes = {"off", "message", "front"};

// The page offered when no suitable Java is found: an https address the launcher can hand to
// the shell as it is, by the launcher's own rule.
bool IsDownloadPage(const std::string& url) {
  return url.find('\0') == std::string::npos && is_download_page(url.c_str()) != 0;
}

int32_t OutputMode(const Field& f) {
  return f.Choice(kOutputModes);
}
std::string OutputModeName(int32_t mode) {
  return Quote(mode == 0 ? "discard" : mode == 1 ? "file" : "auto");
}

// ---- the table ----

struct KeySpec {
  const char* section;
  const char* name;
  const char* help;
  void (*read)(const Field& f, BuildSettings& s);
  std::string (*show)(const BuildSettings& s, const Project& p, KeyStyle style);
  /// Whether the resolved settings set the key; null: always. A key they leave unset (a value
  /// that comes from the JAR's manifest or the system) is shown commented out, so that the
  /// settings read back are the settings written.
  bool (*given)(const BuildSettings& s, const Project& p) = nullptr;
};

#define READ +[](const Field& f, BuildSettings& s)
#define SHOW                                                                      \
  +[]([[maybe_unused]] const BuildSettings& s, [[maybe_unused]] const Project& p, \
      [[maybe_unused]] KeyStyle style) -> std::string
#define GIVEN \
  +[]([[maybe_unused]] const BuildSettings& s, [[maybe_unused]] const Project& p) -> bool

const KeySpec kKeys[] = {
    // [app]
    {"app", "jar", "The executable JAR the launcher starts (required).",
     READ{s.jarPath = f.ExistingFile();
}  // namespace
, SHOW {
  return Quote(style == KeyStyle::Template ? s.jarPath.substr(platform::FileNameStart(s.jarPath))
                                           : s.jarPath);
}
}
, {"app", "icon", "Icon (.ico) of the launcher; empty: the installation's default icon.",
   READ{s.project.AppIcon = f.OptionalFile();
}
, SHOW {
  return Quote(p.AppIcon);
}
}
, {"app", "main_class", "Main class; replaces the Main-Class of the JAR's manifest.",
   READ{s.mainClass = f.Text();
if (s.mainClass->empty()) f.Fail("must not be empty");
}
, SHOW {
  return Quote(p.AppClass);
}
, GIVEN {
  return s.mainClass.has_value();
}
}
, {"app", "class_path",
   "Class path; replaces the JAR and the Class-Path of its manifest. Relative to the launcher.",
   READ{s.classPath = f.ClassPathItems();
}
, SHOW {
  if (s.classPath) return Array(*s.classPath);
  // The manifest's class path: the items add_class_path added come last.
  std::vector<std::string> items = ListItems(p.Classpath, true);
  size_t added = style == KeyStyle::Resolved ? s.addClassPath.size() : 0;
  items.resize(items.size() > added ? items.size() - added : 0);
  return Array(items);
}
, GIVEN {
  return s.classPath.has_value();
}
}
, {"app", "add_class_path", "Items added after the class path. Relative to the launcher.",
   READ{s.addClassPath = f.ClassPathItems();
}
, SHOW {
  return Array(s.addClassPath);
}
}
, {"app", "single_instance",
   "A second start of the same launcher by the same user: \"off\" (runs again), \"message\" "
   "(shows message 1 and ends) or \"front\" (brings the running application's window to the "
   "front and ends).",
   // "off" leaves the entry empty, as when the key is left out: the same launcher either way.
   READ{int mode = f.Choice(kInstanceModes);
s.project.Setting1013 = mode == 0 ? std::string() : std::to_string(mode);
}
, SHOW {
  long mode = p.Setting1013.empty() ? 0 : std::strtol(p.Setting1013.c_str(), nullptr, 10);
  return Quote(mode == 0 ? "off" : mode == 2 ? "front" : "message");
}
}
,
    // [output]
    {"output", "dir", "Folder the launchers are written to; default: the project file's folder.",
     READ{s.outputDir = f.Existing(f.Text(), true, false);
}
, SHOW {
  return Quote(style == KeyStyle::Template ? "." : s.outputDir);
}
}
, {"output", "x86", "Build the 32-bit launcher.", READ{s.build32 = f.Boolean();
}
, SHOW {
  return Bool(s.build32);
}
}
, {"output", "x64", "Build the 64-bit launcher.", READ{s.build64 = f.Boolean();
}
, SHOW {
  return Bool(s.build64);
}
}
, {"output", "exe", "File name of the 32-bit launcher; default: the JAR's name with .exe.",
   READ{s.exeName = f.FileName();
}
, SHOW {
  // The name is shown also when that launcher is not built, as exe64's is.
  BuildSettings both = s;
  both.build32 = true;
  std::string path = TargetPath(both, false);
  return Quote(path.substr(platform::FileNameStart(path)));
}
}
, {"output", "exe64", "File name of the 64-bit launcher; default: the JAR's name with -x64.exe.",
   READ{s.exe64Name = f.FileName();
}
, SHOW {
  BuildSettings both = s;
  both.build64 = true;
  std::string path = TargetPath(both, true);
  return Quote(path.substr(platform::FileNameStart(path)));
}
}
, {"output", "console", "A console launcher (console subsystem) instead of a windowed one.",
   READ{s.project.ApplicationType = f.Boolean() ? 0 : 1;
}
, SHOW {
  return Bool(p.ApplicationType == 0);
}
}
, {"output", "stdout_mode",
   "Standard output: \"discard\", \"file\" (output.stdout) or \"auto\" (the file when windowed, "
   "the console when a console launcher).",
   READ{s.project.RedirectStdOutType = OutputMode(f);
}
, SHOW {
  return OutputModeName(p.RedirectStdOutType);
}
}
, {"output", "stderr_mode", "Standard error, as stdout_mode.",
   READ{s.project.RedirectStdErrType = OutputMode(f);
}
, SHOW {
  return OutputModeName(p.RedirectStdErrType);
}
}
, {"output", "stdout", "File for standard output, relative to the launcher; %NAME% expanded.",
   READ{s.project.RedirectStdOut = f.Text();
}
, SHOW {
  return Quote(p.RedirectStdOut);
}
}
, {"output", "stderr", "File for standard error, likewise.",
   READ{s.project.RedirectStdErr = f.Text();
}
, SHOW {
  return Quote(p.RedirectStdErr);
}
}
, {"output", "stdout_append", "Append to the standard-output file instead of emptying it.",
   READ{s.project.StdOutAppend = f.Boolean() ? 1 : 0;
}
, SHOW {
  return Bool(p.StdOutAppend != 0);
}
}
, {"output", "stderr_append", "Append to the standard-error file instead of emptying it.",
   READ{s.project.StdErrAppend = f.Boolean() ? 1 : 0;
}
, SHOW {
  return Bool(p.StdErrAppend != 0);
}
}
,
    // [jvm]
    {"jvm", "options", "Options for the Java virtual machine, one option per string.",
     READ{s.project.JvmOptions = Project::MakeList(f.Texts());
}
, SHOW {
  // The project's own options: those the JAR's manifest asks for are added by every build.
  return Array(ListItems(s.project.JvmOptions, false));
}
}
, {"jvm", "min_version", "Lowest accepted Java version (\"1.8\", \"17\", \"17.0.2\"); empty: any.",
   READ{std::string text = f.Text();
if (!text.empty() && (text[0] < '0' || text[0] > '9')) f.Fail("must begin with a digit");
if (text.find_first_not_of("0123456789._") != std::string::npos) {
  f.Fail("may hold only digits, \".\" and \"_\"");
}
// The launcher's own rule: what it takes for no version stops it at every start.
if (!text.empty() && !java_version_is_valid(text.c_str())) {
  f.Fail(
      "is not a version: numbers separated by single \".\" or \"_\", such as \"17.0.2\" or "
      "\"1.8.0_291\"");
}
s.project.JvmMinVer = text;
}
, SHOW {
  // As set: the manifest's options never raise it (the launcher gives each only where it applies).
  return Quote(s.project.JvmMinVer);
}
}
, {"jvm", "dll",
   "The jvm.dll to load instead of searching (bundled runtime); relative to the launcher.",
   READ{s.project.JvmDll = f.Text();
}
, SHOW {
  return Quote(p.JvmDll);
}
}
, {"jvm", "search_order",
   "Where to look for Java, in order: 0 bundled, 1 JAVA_HOME, 2 registry JREs, 3 registry "
   "JDKs, 4 PATH, 5 per-user registry.",
   READ{std::string text = f.Text();
if (text.empty()) f.Fail("must name at least one place");
for (char c : text) {
  if (c < '0' || c > '5') f.Fail("each character must be a digit from 0 to 5");
}
s.project.JvmSearchOrder = text;
}
, SHOW {
  return Quote(p.JvmSearchOrder);
}
}
, {"jvm", "download_page", "An https address offered when no suitable Java is found; empty: none.",
   READ{std::string url = f.Text();
if (!url.empty() && !IsDownloadPage(url)) {
  f.Fail("must be an https address without blanks or quotes");
}
s.project.Setting1014 = url;
}
, SHOW {
  return Quote(p.Setting1014);
}
}
,
    // [embed]
    {"embed", "jars", "JAR files, and folders of JAR files, packed into the launcher.",
     READ{std::string list;
std::vector<std::string> files;
for (const std::string& item : f.Texts()) {
  // "|" separates the list's items.
  if (item.find('|') != std::string::npos) f.Fail("a path holding \"|\" cannot be embedded");
  std::string path = f.Existing(item, true, true);
  if (platform::Classify(path) == platform::PathKind::File) files.push_back(path);
  list += (list.empty() ? "" : "|") + path;
}
// Files named here are checked now; those found in folders when the archive is packed.
std::string problem = EmbeddedJarsProblem(files);
if (!problem.empty()) f.Fail(problem);
s.project.EmbeddedJars = list;
}
, SHOW {
  return Array(ListItems(p.EmbeddedJars, false));
}
}
, {"embed", "extract_to",
   "Where the launcher unpacks them: \"app-folder\", \"app-subfolder\" or \"temp\".",
   READ{s.project.ExtractJarsLocal = f.Choice(kExtractPlaces);
}
, SHOW {
  int32_t place = p.ExtractJarsLocal;
  return Quote(place == 0 ? "app-folder" : place == 1 ? "app-subfolder" : "temp");
}
}
,
    // [splash]
    {"splash", "bitmap", "Splash bitmap (.bmp) carried as a resource; wins over the JAR's image.",
     READ{s.project.SplashScreenBitmap = f.OptionalFile();
}
, SHOW {
  return Quote(p.SplashScreenBitmap);
}
}
, {"splash", "title", "Title of the splash screen's window.",
   READ{s.project.SplashScreenTitle = f.Text();
}
, SHOW {
  return Quote(p.SplashScreenTitle);
}
}
, {"splash", "watch",
   "1: close the splash screen when the application's first window appears; 0: do not watch.",
   READ{s.project.SplashScreenWatch = f.Integer(INT32_MIN, INT32_MAX);
}
, SHOW {
  return std::to_string(p.SplashScreenWatch);
}
}
, {"splash", "timeout", "Seconds after which the splash screen closes; 0 for no time limit.",
   READ{s.project.SplashScreenTimeout = f.Integer(0, INT32_MAX);
}
, SHOW {
  return std::to_string(p.SplashScreenTimeout);
}
}
, {"splash", "jar_image",
   "Without a bitmap, show the image the JAR's manifest names as SplashScreen-Image.",
   READ{s.project.SplashScreenFromJar = f.Boolean() ? 1 : 0;
}
, SHOW {
  return Bool(p.SplashScreenFromJar != 0);
}
}
,
    // [windows]
    {"windows", "manifest",
     "Application manifest: \"style\", \"admin\", \"combine\", \"none\", or a manifest file.",
     READ{std::string text = f.Text();
for (int i = 0; i < 3; ++i) {
  if (text == kManifestKinds.begin()[i]) {
    s.project.ManifestFileType = i + 1;
    return;
  }
}
if (text == "none") {
  s.project.ManifestFileType = 0;
  return;
}
s.project.ManifestFileType = 4;
s.project.ManifestFile = f.ExistingFile();
}
, SHOW {
  switch (p.ManifestFileType) {
    case 1:
    case 2:
    case 3:
      return Quote(kManifestKinds.begin()[p.ManifestFileType - 1]);
    case 4:
      return Quote(p.ManifestFile);
    default:
      return Quote("none");
  }
}
}
,
    // [service]
    {"service", "name", "Windows service name; -install registers the launcher as this service.",
     READ{s.project.ServiceName = f.Text();
}
, SHOW {
  return Quote(p.ServiceName);
}
}
, {"service", "description", "Service description shown by the service manager.",
   READ{s.project.ServiceDesc = f.Text();
}
, SHOW {
  return Quote(p.ServiceDesc);
}
}
, {"service", "dependencies", "Services that must run before this one.", READ{std::string list;
// Each name but the last ends with ";", which separates them in the launcher.
for (const std::string& item : f.Texts()) {
  if (item.empty() || item.find_first_of(";|") != std::string::npos) {
    f.Fail("a service name must not be empty nor hold \";\" or \"|\"");
  }
  list += (list.empty() ? "" : ";|") + Project::QuoteListItem(item);
}
s.project.ServiceDependency = list;
}
, SHOW {
  return Array(ListItems(p.ServiceDependency, true));
}
}
, {"service", "install_arg", "Argument that installs the service.",
   READ{s.project.InstallCmd = f.Text();
}
, SHOW {
  return Quote(p.InstallCmd);
}
}
, {"service", "uninstall_arg", "Argument that stops and removes the service.",
   READ{s.project.UninstallCmd = f.Text();
}
, SHOW {
  return Quote(p.UninstallCmd);
}
}
, {"service", "stop_class",
   "Class whose static stop method stops the service; empty: System.exit(0).",
   READ{s.project.Setting1019 = f.Text();
}
, SHOW {
  return Quote(p.Setting1019);
}
}
, {"service", "stop_method", "Name of that method, stop(String[]) or stop(); empty: \"stop\".",
   READ{s.project.Setting1020 = f.Text();
}
, SHOW {
  return Quote(p.Setting1020);
}
}
, {"service", "stop_timeout", "Seconds a stop may take before the process is ended; 0: 20.",
   READ{s.project.Setting1021 = f.Integer(0, 3600);
}
, SHOW {
  return std::to_string(p.Setting1021);
}
}
, {"service", "restart_delay",
   "Seconds before the service manager restarts a failed service; 0: 10.",
   READ{s.project.Setting1022 = f.Integer(0, 86400);
}
, SHOW {
  return std::to_string(p.Setting1022);
}
}
, {"service", "restarts",
   "How often a failed service is restarted: 0 every time, n at most n times, -1 never.",
   READ{s.project.Setting1023 = f.Integer(-1, 100);
}
, SHOW {
  return std::to_string(p.Setting1023);
}
}
, {"service", "reset_period",
   "Seconds without a failure after which the restarts count from 0 again; 0: one day.",
   READ{s.project.Setting1034 = f.Integer(0, INT32_MAX);
}
, SHOW {
  return std::to_string(p.Setting1034);
}
}
, {"service", "service_only",
   "Refuse to run without arguments outside the service manager (message 21).",
   READ{s.project.Setting1036 = f.Boolean() ? 1 : 0;
}
, SHOW {
  return Bool(p.Setting1036 != 0);
}
}
,
    // [version]
    {"version", "include",
     "Add the version information block; default: true when another version key is set.",
     READ{s.project.IncludeVersion = f.Boolean() ? 1 : 0;
s.includeVersionGiven = true;
}
, SHOW {
  return Bool(p.IncludeVersion != 0);
}
}
, {"version", "language", "Language tag of the version block, such as \"en-US\".",
   READ{uint32_t lcid = LocaleOfTag(f.Text());
if (lcid == 0) f.Fail("no Windows locale has this language tag");
s.project.VerLang = lcid;
s.versionKeysGiven = true;
}
, SHOW {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", p.VerLang & 0xFFFFu);
  return Quote(TagOfLocale(p.VerLang).empty() ? text : TagOfLocale(p.VerLang));
}
, GIVEN {
  // The system's default language may have no tag; left out, it is the default again.
  return !TagOfLocale(p.VerLang).empty();
}
}
, {"version", "file_version", "File version, \"1.2.3.4\".",
   READ{s.project.FileVer = f.VersionValue();
s.versionKeysGiven = true;
}
, SHOW {
  return Version(p.FileVer);
}
}
, {"version", "product_version", "Product version, \"1.2.3.4\".",
   READ{s.project.ProductVer = f.VersionValue();
s.versionKeysGiven = true;
}
, SHOW {
  return Version(p.ProductVer);
}
}
,
#define VERSION_TEXT(key, field, help)             \
  {                                                \
    "version", key, help, READ {                   \
      s.project.field = f.Wide(kVersionTextUnits); \
      s.versionKeysGiven = true;                   \
    }                                              \
    , SHOW {                                       \
      return Quote(Utf8Of(p.field));               \
    }                                              \
  }
    VERSION_TEXT("company_name", CompanyName, "CompanyName text."),
    VERSION_TEXT("file_description", FileDescription, "FileDescription text."),
    VERSION_TEXT("file_version_text", FileVersion, "FileVersion text, as shown by Windows."),
    VERSION_TEXT("internal_name", InternalName, "InternalName text."),
    VERSION_TEXT("legal_copyright", LegalCopyright, "LegalCopyright text."),
    VERSION_TEXT("legal_trademarks", LegalTrademarks, "LegalTrademarks text."),
    VERSION_TEXT("product_name", ProductName, "ProductName text."),
    VERSION_TEXT("product_version_text", ProductVersion, "ProductVersion text."),
    VERSION_TEXT("comments", Comments, "Comments text."),
#undef VERSION_TEXT
// [reserved]: launcher settings the runtime reads but does not use yet.
#define RESERVED_INT(id)                                                                \
  {                                                                                     \
    "reserved", "setting_" #id, "Reserved launcher setting " #id " (a number).", READ { \
      s.project.Setting##id = f.Integer(INT32_MIN, INT32_MAX);                          \
    }                                                                                   \
    , SHOW {                                                                            \
      return std::to_string(p.Setting##id);                                             \
    }                                                                                   \
  }
#define RESERVED_TEXT(id)                                                             \
  {                                                                                   \
    "reserved", "setting_" #id, "Reserved launcher setting " #id " (a text).", READ { \
      s.project.Setting##id = f.Text();                                               \
    }                                                                                 \
    , SHOW {                                                                          \
      return Quote(p.Setting##id);                                                    \
    }                                                                                 \
  }
    RESERVED_INT(1006), RESERVED_TEXT(1011), RESERVED_INT(1015), RESERVED_INT(1016),
    RESERVED_INT(1029), RESERVED_INT(1033), RESERVED_TEXT(1035), RESERVED_INT(1037),
    RESERVED_TEXT(1038), RESERVED_INT(1039), RESERVED_TEXT(1040), RESERVED_TEXT(1041),
#undef RESERVED_INT
#undef RESERVED_TEXT
}
;

#undef READ
#undef SHOW
#undef GIVEN

const KeySpec* FindKey(const std::string& section, const std::string& name) {
  for (const KeySpec& key : kKeys) {
    if (section == key.section && name == key.name) return &key;
  }
  return nullptr;
}

bool KnownSection(const std::string& section) {
  if (section == "messages") return true;
  for (const KeySpec& key : kKeys) {
    if (section == key.section) return true;
  }
  return false;
}

[[noreturn]] void FailAt(const std::string& origin, bool withLine, const toml::source_region& where,
                         const std::string& key, const std::string& reason) {
  throw ProjectFileError(Where(origin, where, withLine) + key + ": " + reason);
}

void ReadMessages(const toml::node& node, const std::string& fileName, bool withLine,
                  const std::string& folder, BuildSettings& settings) {
  const toml::table* languages = node.as_table();
  if (languages == nullptr) {
    FailAt(fileName, withLine, node.source(), "messages", "must be a table of language tables");
  }
  Project& project = settings.project;
  for (const auto& [tagKey, setNode] : *languages) {
    std::string tag(tagKey.str());
    std::string where = "messages." + tag;
    const toml::table* texts = setNode.as_table();
    if (texts == nullptr)
      FailAt(fileName, withLine, setNode.source(), where, "must be a table of messages");
    bool isDefault = tag == "default";
    MessageSet set;
    if (isDefault) {
      set = project.DefaultMessages;
    } else {
      set.Language = LocaleOfTag(tag);
      if (set.Language == 0)
        FailAt(fileName, withLine, tagKey.source(), where,
               "no Windows locale has this language tag");
    }
    for (const auto& [messageKey, textNode] : *texts) {
      std::string name(messageKey.str());
      int number = MessageNumber(name);
      if (number == 0) {
        FailAt(fileName, withLine, messageKey.source(), where + "." + name,
               "unknown message; use a number from 1 to 21 or a message name");
      }
      Field field(textNode, where + "." + name, fileName, folder, withLine);
      set.Texts[static_cast<size_t>(number - 1)] = field.Wide(kMessageUnits);
    }
    if (isDefault) {
      project.DefaultMessages = set;
      project.MessageSets[0] = set;
    } else {
      for (size_t i = 1; i < project.MessageSets.size(); ++i) {
        if ((project.MessageSets[i].Language & 0xFFFF) == (set.Language & 0xFFFF)) {
          FailAt(fileName, withLine, tagKey.source(), where,
                 "a second message set for the same language");
        }
      }
      project.MessageSets.push_back(set);
    }
  }
}

}  // namespace

namespace {

// The launcher's configuration table as these settings would fill it, without what a JAR's
// manifest adds: every entry that a key of this source feeds must be one the launcher can carry,
// and so must the version texts together. The key named is the last of the entry's keys that
// this source sets, the one that made it too long.
void CheckLauncherEntries(const toml::table& root, const std::string& origin, bool withLines,
                          const BuildSettings& settings, const KeyName& nameOf) {
  Project trial = settings.project;
  ApplyBuildSettings(settings, trial);
  for (const Project::ConfigEntry& entry : trial.ConfigEntries()) {
    std::string fault = Project::ConfigEntryFault(entry);
    if (fault.empty()) continue;
    std::vector<std::string> keys = Project::ConfigEntryKeys(entry.id);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
      toml::node_view<const toml::node> node = root.at_path(*key);
      if (node) FailAt(origin, withLines, node.node()->source(), nameOf(*key), fault);
    }
  }
  size_t units = trial.VersionTextUnits();
  if (units <= kVersionTextUnits) return;
  // Named by the longest version text this source sets.
  const toml::node* longest = nullptr;
  std::string longestKey;
  size_t longestSize = 0;
  if (const toml::table* version = root["version"].as_table()) {
    for (const auto& [name, node] : *version) {
      const auto* text = node.as_string();
      if (text != nullptr && text->get().size() >= longestSize) {
        longest = &node;
        longestKey = "version." + std::string(name.str());
        longestSize = text->get().size();
      }
    }
  }
  if (longest == nullptr) return;
  FailAt(origin, withLines, longest->source(), nameOf(longestKey),
         "the version texts together are too long for the launcher: " + std::to_string(units) +
             " UTF-16 units, at most " + std::to_string(kVersionTextUnits));
}

}  // namespace

void ReadProjectKeys(const toml::table& root, const std::string& origin, bool withLines,
                     const std::string& folder, BuildSettings& settings,
                     const std::map<std::string, std::string>& names) {
  KeyName nameOf = [&names](const std::string& key) {
    auto found = names.find(key);
    return found == names.end() ? key : found->second;
  };
  for (const auto& [sectionKey, sectionNode] : root) {
    std::string section(sectionKey.str());
    if (!KnownSection(section)) {
      FailAt(origin, withLines, sectionKey.source(), section, "unknown key");
    }
    if (section == "messages") {
      ReadMessages(sectionNode, origin, withLines, folder, settings);
      continue;
    }
    const toml::table* table = sectionNode.as_table();
    if (table == nullptr) {
      FailAt(origin, withLines, sectionNode.source(), section, "must be a table");
    }
    for (const auto& [nameKey, valueNode] : *table) {
      std::string name = section + "." + std::string(nameKey.str());
      const KeySpec* key = FindKey(section, std::string(nameKey.str()));
      if (key == nullptr) {
        FailAt(origin, withLines, nameKey.source(), nameOf(name), "unknown key");
      }
      key->read(Field(valueNode, nameOf(name), origin, folder, withLines), settings);
    }
  }
  CheckLauncherEntries(root, origin, withLines, settings, nameOf);
}

std::string WriteProjectKeys(const BuildSettings& settings, const Project& project,
                             KeyStyle style) {
  std::string text;
  std::string section;
  for (const KeySpec& key : kKeys) {
    if (section != key.section) {
      section = key.section;
      text += "\n[" + section + "]\n";
    }
    std::string value;
    try {
      value = key.show(settings, project, style);
    } catch (const ProjectFileError& reason) {
      throw ProjectFileError(section + "." + key.name + ": " + reason.what());
    }
    if (style == KeyStyle::Template) {
      text += "# " + std::string(key.help) + "\n";
      bool set = section == "app" && std::string(key.name) == "jar";
      text += std::string(set ? "" : "# ") + key.name + " = " + value + "\n";
    } else {
      bool set = key.given == nullptr || key.given(settings, project);
      text += std::string(set ? "" : "# ") + key.name + " = " + value + "\n";
    }
  }
  // Message sets: the default set's changed texts, then one table per further language.
  for (size_t i = 0; i < project.MessageSets.size(); ++i) {
    const MessageSet& set = project.MessageSets[i];
    std::string tag = i == 0 ? "default" : TagOfLocale(set.Language);
    std::string lines;
    for (size_t n = 0; n < set.Texts.size(); ++n) {
      bool changed =
          i == 0 ? Utf8Of(set.Texts[n]) != kDefaultMessageTexts[n] : !set.Texts[n].empty();
      if (!changed) continue;
      try {
        lines += std::string(kMessageNames[n]) + " = " + Quote(Utf8Of(set.Texts[n])) + "\n";
      } catch (const ProjectFileError& reason) {
        throw ProjectFileError("messages." + tag + "." + kMessageNames[n] + ": " + reason.what());
      }
    }
    if (style == KeyStyle::Template && i == 0) {
      text += "\n# Launcher messages per language, by number (1-21) or name, for example:\n";
      text += "# [messages.de-DE]\n# no_java = " +
              Quote("Keine passende Java-Laufzeit (mindestens %s) gefunden.") + "\n";
      continue;
    }
    if (!lines.empty()) text += "\n[messages." + tag + "]\n" + lines;
  }
  return text.substr(1);
}
