/*
 * Describes each project key once, in the table kKeys, and uses that table both to read settings
 * from TOML and to write them back. When reading, a TOML value is wrapped in a Field, which names
 * the place and the key in any error; ReadKey checks it by its kind and rules, and the key's store
 * function puts it into BuildSettings. After the last key, the settings are applied to a trial
 * project to see whether the launcher can carry the result. When writing, each key's load function
 * fetches its value, from the settings or from the applied project, and KeyValueText turns it into
 * TOML. Message sets have no rows in the table and are read and written by code of their own. Any
 * fault is thrown as a ProjectFileError, so the first one ends the work.
 */
#include "project/project_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <sstream>
#include <type_traits>
#include <vector>

#include "candidate_report.h"
#include "input/embedded_names.h"
#include "input/runtime_bundle.h"
#include "java_version.h"
#include "launcher_contract.h"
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
  // Passing this one flag switches off the formatter's other defaults, such as literal and
  // multi-line strings, so the result is a double-quoted string on one line. The temporary value
  // lives until the end of the statement, which is as long as the formatter needs it.
  out << toml::toml_formatter{toml::value<std::string>{text},
                              toml::format_flags::allow_unicode_strings};
  return out.str();
}

// The text with every byte outside printable ASCII shown as "\x" and two hexadecimal digits, for
// a message about text that is not UTF-8.
std::string ShownBytes(const std::string& text) {
  std::string shown;
  for (char c : text) {
    // Without the cast a byte above 0x7F could be negative, would pass for a control character and
    // would print with leading F digits.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      // An escape takes four characters and the terminator; the byte 0xE9, for example, is shown
      // as \xE9.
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
  // The exception carries the reason alone, because the key is not known here. WriteProjectKeys
  // catches it and puts the key in front.
  if (!IsValidUtf8(text)) {
    throw ProjectFileError("is not valid UTF-8, which a project file cannot hold: " +
                           ShownBytes(text));
  }
  return TomlString(text);
}

// An empty list gives "[]". An item that is not UTF-8 makes Quote throw, so no half-written array
// is returned.
std::string Array(const std::vector<std::string>& items) {
  std::string text = "[";
  for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? ", " : "") + Quote(items[i]);
  return text + "]";
}

// The items of a list text; the ";" that ends each class-path item is not part of the item.
std::vector<std::string> ListItems(const std::string& list, bool dropSemicolon) {
  std::vector<std::string> items;
  for (std::string& item : Project::SplitList(list)) {
    // The ";" goes first and the test for an empty item comes after it, so an item that was
    // nothing but ";" disappears as well. "app.jar;|lib/a.jar" gives app.jar and lib/a.jar.
    if (dropSemicolon && !item.empty() && item.back() == ';') item.pop_back();
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

// The language tag of a locale id ("de-DE"); empty when there is none.
std::string TagOfLocale(uint32_t lcid) {
  // The result is empty when the platform knows no tag for the id; callers must be ready for that.
  std::string tag = platform::LanguageTagOfLcid(lcid);
  for (char& c : tag) {
    // Project files write tags with a hyphen, so a name that comes with an underscore is brought
    // to that form.
    if (c == '_') c = '-';
  }
  return tag;
}

// ---- reading values ----

// "file:line: " or "origin: ".
std::string Where(const std::string& origin, const toml::source_region& where, bool withLine) {
  // A command line has no lines to point at, so its messages carry the origin alone. For a file
  // the result looks like "app.toml:4: ".
  if (!withLine) return origin + ": ";
  return origin + ":" + std::to_string(where.begin.line) + ": ";
}

/// The name a key goes by in messages: its own, or that of the flag that set it.
using KeyName = std::function<std::string(const std::string&)>;

// One value on its way from TOML into the settings, with what an error message needs: its key, its
// origin and its line. It keeps references to the node, the origin and the folder, so it must not
// outlive them; the key's name is its own copy.
class Field {
 public:
  /// origin names where the value comes from: a file (its line is added) or, with withLine
  /// false, the command line.
  Field(const toml::node& node, std::string key, const std::string& origin,
        const std::string& folder, bool withLine)
      : node_(node), key_(std::move(key)), origin_(origin), folder_(folder), withLine_(withLine) {}

  // It never returns, and the methods below rely on that: after a null check that calls Fail, the
  // pointer is used without a further test.
  [[noreturn]] void Fail(const std::string& reason) const {
    throw ProjectFileError(Where(origin_, node_.source(), withLine_) + key_ + ": " + reason);
  }

  /// A text of a name, path, class, option or argument: no control character.
  std::string Text() const { return Checked(TextKind::Plain); }
  /// A text a person reads, as UTF-16: tabs and line breaks kept; at most maxUnits units.
  std::u16string Wide(size_t maxUnits) const {
    std::u16string wide = Utf16Of(Checked(TextKind::Display));
    // The limit counts UTF-16 units, not letters: a character beyond the basic plane, such as an
    // emoji, counts as two.
    if (wide.size() > maxUnits) {
      Fail("is too long for the launcher: " + std::to_string(wide.size()) +
           " UTF-16 units, at most " + std::to_string(maxUnits));
    }
    return wide;
  }
  bool Boolean() const {
    // toml++ returns null for a node of any other type, so the string "yes" or the number 1 is
    // refused rather than converted.
    const auto* value = node_.as_boolean();
    if (value == nullptr) Fail("must be true or false");
    return value->get();
  }
  // Both limits must fit into 32 bits, since the cast at the end relies on the range check alone.
  int32_t Integer(int64_t lowest, int64_t highest) const {
    const auto* value = node_.as_integer();
    if (value == nullptr) Fail("must be a whole number");
    int64_t number = value->get();
    // Compared in 64 bits, before the value is narrowed. 4294967296 is refused here; cast first,
    // it would have become 0 and passed.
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
      // Each item gets a Field of its own under the array's key, so a wrong item in an array of
      // several lines is reported at its own line.
      items.push_back(Field(item, key_, origin_, folder_, withLine_).Text());
      // An empty string passes the text check, so it is refused here; for this fault the line is
      // the array's.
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
  int Choice(std::span<const char* const> words) const {
    std::string text = Text();
    // The position is the value that gets stored. With the words app-folder, app-subfolder and
    // temp, the text "temp" returns 2.
    int index = 0;
    std::string list;
    for (const char* word : words) {
      if (text == word) return index;
      // The list for the error message grows while the words are compared, so it is complete
      // exactly when none of them matched.
      list += (index > 0 ? ", " : "") + Quote(word);
      ++index;
    }
    Fail("must be one of " + list);
  }
  /// A path relative to the project file's folder, as a full path, that must exist.
  std::string Existing(const std::string& path, PathMust must) const {
    if (path.empty()) Fail("must not be empty");
    // The path is taken from the folder given to the Field, not from the process's current folder,
    // and the messages below show the full result, so a user sees where the file was looked for.
    std::string full = platform::FullPathFrom(folder_, path);
    platform::PathKind kind = platform::Classify(full);
    if (kind == platform::PathKind::Missing) Fail("no such file or folder: " + full);
    // Together with the next test this enforces the kind asked for; a key that takes a file or a
    // folder passes both.
    if (kind == platform::PathKind::Folder && must == PathMust::File) Fail("is a folder: " + full);
    if (kind == platform::PathKind::File && must == PathMust::Folder) {
      Fail("is not a folder: " + full);
    }
    return full;
  }

 private:
  // Every text a user gives passes here: a project file's (which TOML already holds to UTF-8) and
  // a flag's alike.
  std::string Checked(TextKind kind) const {
    const auto* value = node_.as_string();
    if (value == nullptr) Fail("must be a string");
    const std::string& text = value->get();
    // The kind decides which characters are refused: display text may hold tabs and line breaks,
    // plain text may not.
    std::string fault = SettingTextFault(text, kind);
    if (!fault.empty()) Fail(fault);
    return text;
  }

  // The node belongs to the parsed TOML tree, which has to stay alive while the Field is used.
  const toml::node& node_;
  std::string key_;
  const std::string& origin_;
  const std::string& folder_;
  bool withLine_;
};

// A key's value from its node, read and checked by its kind and then by its own rule.
KeyValue ReadKey(const ProjectKey& key, const Field& f) {
  // The kind decides which alternative of the variant is filled. The store functions fetch that
  // same alternative with std::get, so a key's kind and its store function must agree, or std::get
  // throws.
  const KeyRule& rule = key.rule;
  KeyValue value;
  switch (key.kind) {
    case KeyKind::Boolean:
      value = f.Boolean();
      break;
    case KeyKind::Number:
      // The cast selects the 64-bit alternative of the variant, the one that SetField later asks
      // for.
      value = static_cast<int64_t>(f.Integer(rule.lowest, rule.highest));
      break;
    case KeyKind::String:
      value = f.Text();
      break;
    case KeyKind::Path: {
      std::string text = f.Text();
      // A fixed word wins over a file of the same name: windows.manifest = "admin" means the word,
      // and a file called admin has to be written as "./admin".
      bool word = std::find(rule.choices.begin(), rule.choices.end(), text) != rule.choices.end();
      bool none = text.empty() && rule.emptyAllowed;
      // A word, or an empty text where that is allowed, is kept as written. Anything else must
      // exist and becomes a full path.
      value = word || none ? text : f.Existing(text, rule.path);
      break;
    }
    case KeyKind::Enum:
      value = static_cast<int64_t>(f.Choice(rule.choices));
      break;
    case KeyKind::List: {
      std::vector<std::string> items = f.Texts();
      for (std::string& item : items) {
        // The item's rule sees the text as the user wrote it, before it is turned into a full
        // path.
        if (rule.itemFault != nullptr) {
          std::string fault = rule.itemFault(item);
          if (!fault.empty()) f.Fail(fault);
        }
        // The full path replaces the item in place, so the key's own rule below and the store
        // function work on full paths.
        if (rule.resolvePaths) item = f.Existing(item, rule.path);
      }
      value = std::move(items);
      break;
    }
    case KeyKind::Message:
      value = f.Wide(rule.maxUnits);
      break;
  }
  // This rule comes last and sees the finished value. For embed.jars that means all the paths
  // together, which it needs to find two files that would collide.
  if (key.fault != nullptr) {
    std::string fault = key.fault(value);
    if (!fault.empty()) f.Fail(fault);
  }
  return value;
}

// In this list and the ones after it a word's position is the number stored in the project, so
// changing the order would change what existing settings mean. The last word also has a role:
// KeyValueText shows it for a number beyond the list.
constexpr const char* kOutputModes[] = {"discard", "file", "auto"};
constexpr const char* kExtractPlaces[] = {"app-folder", "app-subfolder", "temp"};
constexpr const char* kInstanceModes[] = {"off", "message", "front"};
constexpr const char* kSharingModes[] = {"off", "auto"};
// How a launcher carries its Java runtime, BundleMode 0 and 1.
constexpr const char* kBundleModes[] = {"inside", "beside"};
// The application manifests the installation carries, ManifestFileType 1 to 3, and "none" (0);
// any other text names a manifest file (4).
constexpr const char* kManifestWords[] = {"style", "admin", "combine", "none"};

// The page offered when no suitable Java is found: an https address the launcher can hand to
// the shell as it is, by the launcher's own rule.
bool IsDownloadPage(const std::string& url) {
  // The launcher's function reads a C string and would stop at a zero byte, leaving whatever
  // follows unchecked, so such a text is refused first.
  return url.find('\0') == std::string::npos && is_download_page(url.c_str()) != 0;
}

// ---- binding keys to the settings ----

const std::string& TextOf(const KeyValue& value) {
  // The reference points into the variant and is valid as long as the variant is. std::get throws
  // when the value holds no text.
  return std::get<std::string>(value);
}

// A field of the project that holds the value as it is (a text, a number, an enum's position).
template <auto Field>
void SetField(KeyValue value, BuildSettings& s) {
  // The member pointer is a template argument, so SetField<&Project::AppIcon> is a plain function
  // that a table row can name. The field's type then decides which alternative of the variant is
  // read.
  auto& field = s.project.*Field;
  using T = std::remove_reference_t<decltype(field)>;
  if constexpr (std::is_same_v<T, int32_t>) {
    // The variant holds numbers in 64 bits. Narrowing loses nothing, because ReadKey has already
    // held the number to the key's range or to the position of a word.
    field = static_cast<int32_t>(std::get<int64_t>(value));
  } else {
    field = std::get<T>(std::move(value));
  }
}
template <auto Field>
KeyValue GetField(const BuildSettings&, const Project& p, KeyStyle) {
  // Read from the project passed in, not from the project inside the settings, so a value that was
  // changed when the settings were applied is written as it ended up.
  const auto& field = p.*Field;
  using T = std::remove_cvref_t<decltype(field)>;
  if constexpr (std::is_same_v<T, int32_t>) {
    return static_cast<int64_t>(field);
  } else {
    return field;
  }
}

// A field of the project that holds a boolean as 1 or 0.
template <auto Field>
void SetFlag(KeyValue value, BuildSettings& s) {
  s.project.*Field = std::get<bool>(value) ? 1 : 0;
}
template <auto Field>
KeyValue GetFlag(const BuildSettings&, const Project& p, KeyStyle) {
  // Any number other than 0 counts as true, although SetFlag stores just 1 and 0.
  return p.*Field != 0;
}

// A version value: setting one includes the version block unless version.include says otherwise.
template <auto Field>
void SetVersionField(KeyValue value, BuildSettings& s) {
  SetField<Field>(std::move(value), s);
  // ApplyBuildSettings can then tell a file that sets version values from one that leaves the
  // whole block alone.
  s.versionKeysGiven = true;
}

// ---- checks ----

std::string ClassPathItemFault(const std::string& item) {
  // An item such as "b;c.jar" would reach the launcher as two items, "b" and "c.jar".
  if (item.find(';') == std::string::npos) return std::string();
  return "an item must not hold \";\", which separates the launcher's class-path items: " +
         Quote(item);
}

std::string ExeNameFault(const KeyValue& value) {
  const std::string& text = TextOf(value);
  // FileNameStart gives the position at which the file name begins, so anything but 0 means there
  // is a folder in front, as in "bin/app.exe". The two dot names have no folder part but name
  // folders themselves.
  if (text.empty() || platform::FileNameStart(text) != 0 || text == "." || text == "..") {
    return "must be a file name without a folder";
  }
  return std::string();
}

std::string FileVersionFault(const KeyValue& value) {
  try {
    // The result is dropped; the parse is done for its exception, whose text is the reason alone
    // and fits behind the key's name. The store function parses the same text again.
    ParseFileVersion(TextOf(value));
  } catch (const ProjectFileError& reason) {
    return reason.what();
  }
  return std::string();
}

void SetFileVersion(std::array<int32_t, 4> Project::*field, const KeyValue& value,
                    BuildSettings& s) {
  // ReadKey has run FileVersionFault on this text before, so the parse does not fail here.
  s.project.*field = ParseFileVersion(TextOf(value));
  s.versionKeysGiven = true;
}

KeyValue VersionText(const std::array<int32_t, 4>& v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

// The file name of a launcher the settings name, also when that launcher is not built.
std::string ExeNameOf(BuildSettings settings, bool x64) {
  (x64 ? settings.build64 : settings.build32) = true;
  // TargetPath gives an empty path for a launcher that is not built, which is why its switch was
  // turned on first. The settings were passed by value, so the caller's choice of launchers is
  // untouched.
  std::string path = TargetPath(settings, x64);
  return path.substr(platform::FileNameStart(path));
}

// ---- the table ----

constexpr int64_t kInt32Min = INT32_MIN;
constexpr int64_t kInt32Max = INT32_MAX;

// The order of the rows matters. WriteProjectKeys starts a new table whenever the section changes,
// so the rows of a section must stay together: TOML refuses a table that is defined twice. Rows
// that feed the same launcher entry are also searched from the last to the first when an entry is
// too long, which decides the key that is blamed.
const ProjectKey kKeys[] = {
    // [app]
    {.section = "app",
     .name = "jar",
     .label = "Executable JAR",
     .help = "The executable JAR the launcher starts (required).",
     .kind = KeyKind::Path,
     .rule = {.path = PathMust::File},
     .store = [](KeyValue v, BuildSettings& s) { s.jarPath = TextOf(v); },
     .load = [](const BuildSettings& s, const Project&, KeyStyle style) -> KeyValue {
       // A template shows the bare file name, which is right when the project file is saved beside
       // the JAR; a resolved file keeps the full path and can be saved anywhere.
       return style == KeyStyle::Template ? s.jarPath.substr(platform::FileNameStart(s.jarPath))
                                          : s.jarPath;
     }},
    {.section = "app",
     .name = "icon",
     .label = "Icon",
     .help = "Icon (.ico) of the launcher; empty: the installation's default icon.",
     .kind = KeyKind::Path,
     .rule = {.path = PathMust::File, .emptyAllowed = true},
     .store = SetField<&Project::AppIcon>,
     .load = GetField<&Project::AppIcon>},
    {.section = "app",
     .name = "main_class",
     .label = "Main class",
     .help = "Main class; replaces the Main-Class of the JAR's manifest.",
     .kind = KeyKind::String,
     .fault = [](const KeyValue& v) -> std::string {
       // An empty text is refused because the key replaces the manifest's class. To keep the
       // manifest's class, the key is left out.
       return TextOf(v).empty() ? "must not be empty" : "";
     },
     .store = [](KeyValue v, BuildSettings& s) { s.mainClass = TextOf(v); },
     .load = GetField<&Project::AppClass>,
     .given = [](const BuildSettings& s, const Project&) { return s.mainClass.has_value(); },
     .entry = CFG_MAIN_CLASS},
    {.section = "app",
     .name = "class_path",
     .label = "Class path",
     .help = "Class path; replaces the JAR and the Class-Path of its manifest. Relative to the "
             "launcher.",
     .kind = KeyKind::List,
     .rule = {.itemFault = ClassPathItemFault},
     .store =
         [](KeyValue v, BuildSettings& s) {
           // Storing an empty list still gives the optional a value: class_path = [] replaces the
           // manifest's class path with nothing, which is not the same as leaving the key out.
           s.classPath = std::get<std::vector<std::string>>(std::move(v));
         },
     .load = [](const BuildSettings& s, const Project& p, KeyStyle style) -> KeyValue {
       // The user's own list is returned before the project's is looked at, because the project's
       // already includes the added items.
       if (s.classPath) return *s.classPath;
       // The manifest's class path: the items add_class_path added come last.
       std::vector<std::string> items = ListItems(p.Classpath, true);
       size_t added = style == KeyStyle::Resolved ? s.addClassPath.size() : 0;
       // The added items have a key of their own and would be doubled on reading back. With three
       // items in the project, one of them added, the first two remain; the comparison keeps the
       // unsigned subtraction from wrapping below 0.
       items.resize(items.size() > added ? items.size() - added : 0);
       return items;
     },
     .given = [](const BuildSettings& s, const Project&) { return s.classPath.has_value(); },
     .entry = CFG_CLASSPATH},
    {.section = "app",
     .name = "add_class_path",
     .label = "Added class path",
     .help = "Items added after the class path. Relative to the launcher.",
     .kind = KeyKind::List,
     .rule = {.itemFault = ClassPathItemFault},
     .store =
         [](KeyValue v, BuildSettings& s) {
           s.addClassPath = std::get<std::vector<std::string>>(std::move(v));
         },
     .load = [](const BuildSettings& s, const Project&, KeyStyle) -> KeyValue {
       return s.addClassPath;
     },
     .entry = CFG_CLASSPATH},
    {.section = "app",
     .name = "single_instance",
     .label = "Second start",
     .help = "A second start of the same launcher by the same user: \"off\" (runs again), "
             "\"message\" (shows message 1 and ends) or \"front\" (brings the running "
             "application's window to the front and ends).",
     .kind = KeyKind::Enum,
     .rule = {.choices = kInstanceModes},
     // "off" leaves the entry empty, as when the key is left out: the same launcher either way.
     .store =
         [](KeyValue v, BuildSettings& s) {
           int64_t mode = std::get<int64_t>(v);
           // "message" is stored as "1" and "front" as "2".
           s.project.Setting1013 = mode == 0 ? std::string() : std::to_string(mode);
         },
     .load = [](const BuildSettings&, const Project& p, KeyStyle) -> KeyValue {
       long mode = p.Setting1013.empty() ? 0 : std::strtol(p.Setting1013.c_str(), nullptr, 10);
       // Numbers other than 0 and 2 are taken as 1, so the result is a valid position in the list
       // of words whatever text the setting holds.
       return int64_t{mode == 0 ? 0 : mode == 2 ? 2 : 1};
     }},

    // [output]
    {.section = "output",
     .name = "dir",
     .label = "Output folder",
     .help = "Folder the launchers are written to; default: the project file's folder.",
     .kind = KeyKind::Path,
     .rule = {.path = PathMust::Folder},
     .store = [](KeyValue v, BuildSettings& s) { s.outputDir = TextOf(v); },
     .load = [](const BuildSettings& s, const Project&, KeyStyle style) -> KeyValue {
       // In a template "." stands for the project file's own folder, so the template does not
       // depend on the machine it was made on.
       return style == KeyStyle::Template ? "." : s.outputDir;
     }},
    {.section = "output",
     .name = "x86",
     .label = "32-bit launcher",
     .help = "Build the 32-bit launcher.",
     .kind = KeyKind::Boolean,
     .store = [](KeyValue v, BuildSettings& s) { s.build32 = std::get<bool>(v); },
     .load = [](const BuildSettings& s, const Project&, KeyStyle) -> KeyValue {
       return s.build32;
     }},
    {.section = "output",
     .name = "x64",
     .label = "64-bit launcher",
     .help = "Build the 64-bit launcher.",
     .kind = KeyKind::Boolean,
     .store = [](KeyValue v, BuildSettings& s) { s.build64 = std::get<bool>(v); },
     .load = [](const BuildSettings& s, const Project&, KeyStyle) -> KeyValue {
       return s.build64;
     }},
    {.section = "output",
     .name = "exe",
     .label = "32-bit file name",
     .help = "File name of the 32-bit launcher; default: the JAR's name with .exe.",
     .kind = KeyKind::String,
     .fault = ExeNameFault,
     .store = [](KeyValue v, BuildSettings& s) { s.exeName = TextOf(v); },
     // The name is shown also when that launcher is not built, as exe64's is.
     .load = [](const BuildSettings& s, const Project&, KeyStyle) -> KeyValue {
       return ExeNameOf(s, false);
     }},
    {.section = "output",
     .name = "exe64",
     .label = "64-bit file name",
     .help = "File name of the 64-bit launcher; default: the JAR's name with -x64.exe.",
     .kind = KeyKind::String,
     .fault = ExeNameFault,
     .store = [](KeyValue v, BuildSettings& s) { s.exe64Name = TextOf(v); },
     .load = [](const BuildSettings& s, const Project&, KeyStyle) -> KeyValue {
       return ExeNameOf(s, true);
     }},
    {.section = "output",
     .name = "console",
     .label = "Console launcher",
     .help = "A console launcher (console subsystem) instead of a windowed one.",
     .kind = KeyKind::Boolean,
     .store = [](KeyValue v,
                 BuildSettings& s) { s.project.ApplicationType = std::get<bool>(v) ? 0 : 1; },
     .load = [](const BuildSettings&, const Project& p, KeyStyle) -> KeyValue {
       // The stored number runs against the key: 0 is a console launcher and 1 a windowed one.
       return p.ApplicationType == 0;
     }},
    {.section = "output",
     .name = "stdout_mode",
     .label = "Standard output",
     .help = "Standard output: \"discard\", \"file\" (output.stdout) or \"auto\" (the file when "
             "windowed, the console when a console launcher).",
     .kind = KeyKind::Enum,
     .rule = {.choices = kOutputModes},
     .store = SetField<&Project::RedirectStdOutType>,
     .load = GetField<&Project::RedirectStdOutType>},
    {.section = "output",
     .name = "stderr_mode",
     .label = "Standard error",
     .help = "Standard error, as stdout_mode.",
     .kind = KeyKind::Enum,
     .rule = {.choices = kOutputModes},
     .store = SetField<&Project::RedirectStdErrType>,
     .load = GetField<&Project::RedirectStdErrType>},
    {.section = "output",
     .name = "stdout",
     .label = "Standard output file",
     .help = "File for standard output, relative to the launcher; %NAME% expanded.",
     .kind = KeyKind::String,
     .store = SetField<&Project::RedirectStdOut>,
     .load = GetField<&Project::RedirectStdOut>,
     .entry = CFG_STDOUT_FILE},
    {.section = "output",
     .name = "stderr",
     .label = "Standard error file",
     .help = "File for standard error, likewise.",
     .kind = KeyKind::String,
     .store = SetField<&Project::RedirectStdErr>,
     .load = GetField<&Project::RedirectStdErr>,
     .entry = CFG_STDERR_FILE},
    {.section = "output",
     .name = "stdout_append",
     .label = "Append standard output",
     .help = "Append to the standard-output file instead of emptying it.",
     .kind = KeyKind::Boolean,
     .store = SetFlag<&Project::StdOutAppend>,
     .load = GetFlag<&Project::StdOutAppend>},
    {.section = "output",
     .name = "stderr_append",
     .label = "Append standard error",
     .help = "Append to the standard-error file instead of emptying it.",
     .kind = KeyKind::Boolean,
     .store = SetFlag<&Project::StdErrAppend>,
     .load = GetFlag<&Project::StdErrAppend>},

    // [jvm]
    {.section = "jvm",
     .name = "options",
     .label = "JVM options",
     .help = "Options for the Java virtual machine, one option per string.",
     .kind = KeyKind::List,
     .store =
         [](KeyValue v, BuildSettings& s) {
           s.project.JvmOptions = std::get<std::vector<std::string>>(std::move(v));
         },
     // The project's own options: those the JAR's manifest asks for are added by every build.
     .load = [](const BuildSettings& s, const Project&, KeyStyle) -> KeyValue {
       return s.project.JvmOptions;
     },
     .entry = CFG_JVM_OPTIONS},
    {.section = "jvm",
     .name = "min_version",
     .label = "Lowest Java version",
     .help = "Lowest accepted Java version (\"1.8\", \"17\", \"17.0.2\"); empty: any.",
     .kind = KeyKind::String,
     .fault = [](const KeyValue& v) -> std::string {
       const std::string& text = TextOf(v);
       // An empty text is let through and means no lower limit. This check comes before the one on
       // characters, so "java17" is told that it must begin with a digit.
       if (!text.empty() && (text[0] < '0' || text[0] > '9')) return "must begin with a digit";
       // This refuses forms such as "17-ea" whatever the launcher's own rule says about them.
       if (text.find_first_not_of("0123456789._") != std::string::npos) {
         return "may hold only digits, \".\" and \"_\"";
       }
       // The launcher's own rule: what it takes for no version stops it at every start.
       if (!text.empty() && !java_version_is_valid(text.c_str())) {
         return "is not a version: numbers separated by single \".\" or \"_\", such as "
                "\"17.0.2\" or \"1.8.0_291\"";
       }
       return "";
     },
     .store = SetField<&Project::JvmMinVer>,
     // As set: the manifest's options never raise it (the launcher gives each only where it
     // applies).
     .load = [](const BuildSettings& s, const Project&, KeyStyle) -> KeyValue {
       return s.project.JvmMinVer;
     },
     .entry = CFG_JVM_MIN_VER},
    {.section = "jvm",
     .name = "dll",
     .label = "jvm.dll",
     .help =
         "The jvm.dll to load instead of searching (bundled runtime); relative to the launcher.",
     .kind = KeyKind::String,
     .store = SetField<&Project::JvmDll>,
     .load = GetField<&Project::JvmDll>,
     .entry = CFG_JVM_DLL},
    {.section = "jvm",
     .name = "search_order",
     .label = "Java search order",
     .help = "Where to look for Java, in order: 0 bundled, 1 JAVA_HOME, 2 registry JREs, 3 "
             "registry JDKs, 4 PATH, 5 per-user registry.",
     .kind = KeyKind::String,
     .fault = [](const KeyValue& v) -> std::string {
       const std::string& text = TextOf(v);
       if (text.empty()) return "must name at least one place";
       // Each place is checked alone: "104" passes and "0126" fails at the 6. A digit that occurs
       // twice is not refused.
       for (char c : text) {
         if (c < '0' || c > '5') return "each character must be a digit from 0 to 5";
       }
       return "";
     },
     .store = SetField<&Project::JvmSearchOrder>,
     .load = GetField<&Project::JvmSearchOrder>,
     .entry = CFG_JVM_SEARCH_ORDER},
    {.section = "jvm",
     .name = "download_page",
     .label = "Java download page",
     .help = "An https address offered when no suitable Java is found; empty: none.",
     .kind = KeyKind::String,
     .fault = [](const KeyValue& v) -> std::string {
       const std::string& url = TextOf(v);
       // The launcher's rule is asked just for a text that is there; an empty one is how a user
       // switches the offer off.
       if (!url.empty() && !IsDownloadPage(url)) {
         return "must be an https address without blanks or quotes";
       }
       return "";
     },
     .store = SetField<&Project::Setting1014>,
     .load = GetField<&Project::Setting1014>,
     .entry = CFG_DOWNLOAD_PAGE},
    {.section = "jvm",
     .name = "class_data_sharing",
     .label = "Class-data sharing",
     .help = "\"auto\": the launcher keeps an archive of the classes the application loads, per "
             "user and runtime, and maps it on every later start (Java 10 and later); \"off\": "
             "never.",
     .kind = KeyKind::Enum,
     .rule = {.choices = kSharingModes},
     .store = [](KeyValue v,
                 BuildSettings& s) { s.project.ClassDataSharing = std::get<int64_t>(v) ? 1 : 0; },
     .load = [](const BuildSettings&, const Project& p, KeyStyle) -> KeyValue {
       return int64_t{p.ClassDataSharing ? 1 : 0};
     },
     .entry = CFG_CLASS_DATA_SHARING},

    // [runtime]
    {.section = "runtime",
     .name = "bundle",
     .label = "Java runtime (32-bit)",
     .help = "A 32-bit Windows Java runtime folder the 32-bit launcher carries; empty: none.",
     .kind = KeyKind::Path,
     .rule = {.path = PathMust::Folder, .emptyAllowed = true},
     .fault = [](const KeyValue& v) -> std::string {
       // Runs on the full path, after ReadKey has made sure that it is a folder. The false asks
       // for a 32-bit runtime; the row for bundle64 passes true.
       return TextOf(v).empty() ? "" : BundledRuntimeProblem(TextOf(v), false, "");
     },
     .store = SetField<&Project::BundleRuntime>,
     .load = GetField<&Project::BundleRuntime>},
    {.section = "runtime",
     .name = "bundle64",
     .label = "Java runtime (64-bit)",
     .help = "A 64-bit Windows Java runtime folder the 64-bit launcher carries; empty: none.",
     .kind = KeyKind::Path,
     .rule = {.path = PathMust::Folder, .emptyAllowed = true},
     .fault = [](const KeyValue& v) -> std::string {
       return TextOf(v).empty() ? "" : BundledRuntimeProblem(TextOf(v), true, "");
     },
     .store = SetField<&Project::BundleRuntime64>,
     .load = GetField<&Project::BundleRuntime64>},
    {.section = "runtime",
     .name = "mode",
     .label = "Runtime carried",
     .help = "\"inside\": packed into the launcher and unpacked once per user on its first "
             "start; \"beside\": copied into a runtime folder beside the launcher.",
     .kind = KeyKind::Enum,
     .rule = {.choices = kBundleModes},
     .store = SetField<&Project::BundleMode>,
     .load = GetField<&Project::BundleMode>},
    {.section = "runtime",
     .name = "fallback",
     .label = "Search when unpacking fails",
     .help = "When the launcher cannot unpack its runtime (a full disk), look for Java as usual "
             "instead of stopping.",
     .kind = KeyKind::Boolean,
     .store = SetFlag<&Project::BundleFallback>,
     .load = GetFlag<&Project::BundleFallback>},

    // [embed]
    {.section = "embed",
     .name = "jars",
     .label = "Embedded JARs",
     .help = "JAR files, and folders of JAR files, packed into the launcher.",
     .kind = KeyKind::List,
     .rule = {.path = PathMust::FileOrFolder,
              .resolvePaths = true,
              // "|" separates the list's items.
              .itemFault = [](const std::string& item) -> std::string {
                // Such a path would be cut in two when the stored list is split again.
                return item.find('|') == std::string::npos
                           ? ""
                           : "a path holding \"|\" cannot be embedded";
              }},
     // Files named here are checked now; those found in folders when the archive is packed.
     .fault = [](const KeyValue& v) -> std::string {
       std::vector<std::string> files;
       for (const std::string& path : std::get<std::vector<std::string>>(v)) {
         // Folders are passed over here, since their contents can still change before the archive
         // is packed.
         if (platform::Classify(path) == platform::PathKind::File) files.push_back(path);
       }
       return EmbeddedJarsProblem(files);
     },
     .store =
         [](KeyValue v, BuildSettings& s) {
           std::string list;
           for (const std::string& path : std::get<std::vector<std::string>>(v)) {
             // The bar goes between items and not after the last one, so a single path is stored
             // unchanged and no paths at all give an empty text.
             list += (list.empty() ? "" : "|") + path;
           }
           s.project.EmbeddedJars = list;
         },
     .load = [](const BuildSettings&, const Project& p, KeyStyle) -> KeyValue {
       // The false keeps a ";" at the end of a path, since it belongs to the file's name here and
       // not to the list.
       return ListItems(p.EmbeddedJars, false);
     }},
    {.section = "embed",
     .name = "extract_to",
     .label = "Unpack to",
     .help = "Where the launcher unpacks them: \"app-folder\", \"app-subfolder\" or \"temp\".",
     .kind = KeyKind::Enum,
     .rule = {.choices = kExtractPlaces},
     .store = SetField<&Project::ExtractJarsLocal>,
     .load = GetField<&Project::ExtractJarsLocal>},

    // [splash]
    {.section = "splash",
     .name = "bitmap",
     .label = "Splash bitmap",
     .help = "Splash bitmap (.bmp) carried as a resource; wins over the JAR's image.",
     .kind = KeyKind::Path,
     .rule = {.path = PathMust::File, .emptyAllowed = true},
     .store = SetField<&Project::SplashScreenBitmap>,
     .load = GetField<&Project::SplashScreenBitmap>},
    {.section = "splash",
     .name = "title",
     .label = "Splash title",
     .help = "Title of the splash screen's window.",
     .kind = KeyKind::String,
     .store = SetField<&Project::SplashScreenTitle>,
     .load = GetField<&Project::SplashScreenTitle>,
     .entry = CFG_SPLASH_TITLE},
    {.section = "splash",
     .name = "watch",
     .label = "Close on first window",
     .help = "1: close the splash screen when the application's first window appears; 0: do not "
             "watch.",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::SplashScreenWatch>,
     .load = GetField<&Project::SplashScreenWatch>},
    {.section = "splash",
     .name = "timeout",
     .label = "Splash time limit",
     .help = "Seconds after which the splash screen closes; 0 for no time limit.",
     .kind = KeyKind::Number,
     .rule = {.lowest = 0, .highest = kInt32Max},
     .store = SetField<&Project::SplashScreenTimeout>,
     .load = GetField<&Project::SplashScreenTimeout>},
    {.section = "splash",
     .name = "jar_image",
     .label = "Splash image of the JAR",
     .help = "Without a bitmap, show the image the JAR's manifest names as SplashScreen-Image.",
     .kind = KeyKind::Boolean,
     .store = SetFlag<&Project::SplashScreenFromJar>,
     .load = GetFlag<&Project::SplashScreenFromJar>},

    // [windows]
    {.section = "windows",
     .name = "manifest",
     .label = "Application manifest",
     .help =
         "Application manifest: \"style\", \"admin\", \"combine\", \"none\", or a manifest file.",
     .kind = KeyKind::Path,
     .rule = {.choices = kManifestWords, .path = PathMust::File},
     .store =
         [](KeyValue v, BuildSettings& s) {
           const std::string& text = TextOf(v);
           // The first three words become the types 1 to 3; "admin", at position 1, is stored as
           // 2.
           for (int32_t i = 0; i < 3; ++i) {
             if (text == kManifestWords[i]) {
               s.project.ManifestFileType = i + 1;
               return;
             }
           }
           if (text == kManifestWords[3]) {
             s.project.ManifestFileType = 0;
             return;
           }
           // No word matched, so the text is a path that ReadKey has already resolved and found to
           // be a file.
           s.project.ManifestFileType = 4;
           s.project.ManifestFile = text;
         },
     .load = [](const BuildSettings&, const Project& p, KeyStyle) -> KeyValue {
       switch (p.ManifestFileType) {
         case 1:
         case 2:
         case 3:
           // The reverse of the shift made when storing: type 2 is the word at position 1.
           return std::string(kManifestWords[p.ManifestFileType - 1]);
         case 4:
           return p.ManifestFile;
         // Type 0 and any number outside 1 to 4 are written as "none".
         default:
           return std::string(kManifestWords[3]);
       }
     }},

    // [service]
    {.section = "service",
     .name = "name",
     .label = "Service name",
     .help = "Windows service name; -install registers the launcher as this service.",
     .kind = KeyKind::String,
     .store = SetField<&Project::ServiceName>,
     .load = GetField<&Project::ServiceName>,
     .entry = CFG_SERVICE_NAME},
    {.section = "service",
     .name = "description",
     .label = "Service description",
     .help = "Service description shown by the service manager.",
     .kind = KeyKind::String,
     .store = SetField<&Project::ServiceDesc>,
     .load = GetField<&Project::ServiceDesc>,
     .entry = CFG_SERVICE_DESC},
    {.section = "service",
     .name = "dependencies",
     .label = "Service dependencies",
     .help = "Services that must run before this one.",
     .kind = KeyKind::List,
     .rule = {.itemFault = [](const std::string& item) -> std::string {
       // Both characters separate names in the stored list, so a name holding either would fall
       // apart when the list is read.
       return item.empty() || item.find_first_of(";|") != std::string::npos
                  ? "a service name must not be empty nor hold \";\" or \"|\""
                  : "";
     }},
     // Each name but the last ends with ";", which separates them in the launcher.
     .store =
         [](KeyValue v, BuildSettings& s) {
           std::string list;
           for (const std::string& item : std::get<std::vector<std::string>>(v)) {
             // Two names give "Tcpip;|Dnscache": the ";" is what the launcher sees, the "|"
             // separates the items in the project's own list. One name alone gets neither.
             list += (list.empty() ? "" : ";|") + Project::QuoteListItem(item);
           }
           s.project.ServiceDependency = list;
         },
     .load = [](const BuildSettings&, const Project& p, KeyStyle) -> KeyValue {
       // The true removes the ";" that the store function put behind each name but the last, so
       // the names read back as they were given.
       return ListItems(p.ServiceDependency, true);
     },
     .entry = CFG_SERVICE_DEPENDENCY},
    {.section = "service",
     .name = "install_arg",
     .label = "Install argument",
     .help = "Argument that installs the service.",
     .kind = KeyKind::String,
     .store = SetField<&Project::InstallCmd>,
     .load = GetField<&Project::InstallCmd>,
     .entry = CFG_INSTALL_CMD},
    {.section = "service",
     .name = "uninstall_arg",
     .label = "Uninstall argument",
     .help = "Argument that stops and removes the service.",
     .kind = KeyKind::String,
     .store = SetField<&Project::UninstallCmd>,
     .load = GetField<&Project::UninstallCmd>,
     .entry = CFG_UNINSTALL_CMD},
    {.section = "service",
     .name = "stop_class",
     .label = "Stop class",
     .help = "Class whose static stop method stops the service; empty: System.exit(0).",
     .kind = KeyKind::String,
     .store = SetField<&Project::Setting1019>,
     .load = GetField<&Project::Setting1019>,
     .entry = CFG_SERVICE_STOP_CLASS},
    {.section = "service",
     .name = "stop_method",
     .label = "Stop method",
     .help = "Name of that method, stop(String[]) or stop(); empty: \"stop\".",
     .kind = KeyKind::String,
     .store = SetField<&Project::Setting1020>,
     .load = GetField<&Project::Setting1020>,
     .entry = CFG_SERVICE_STOP_METHOD},
    {.section = "service",
     .name = "stop_timeout",
     .label = "Stop time limit",
     .help = "Seconds a stop may take before the process is ended; 0: 20.",
     .kind = KeyKind::Number,
     .rule = {.lowest = 0, .highest = 3600},
     .store = SetField<&Project::Setting1021>,
     .load = GetField<&Project::Setting1021>},
    {.section = "service",
     .name = "restart_delay",
     .label = "Restart delay",
     .help = "Seconds before the service manager restarts a failed service; 0: 10.",
     .kind = KeyKind::Number,
     .rule = {.lowest = 0, .highest = 86400},
     .store = SetField<&Project::Setting1022>,
     .load = GetField<&Project::Setting1022>},
    {.section = "service",
     .name = "restarts",
     .label = "Restarts",
     .help = "How often a failed service is restarted: 0 every time, n at most n times, -1 never.",
     .kind = KeyKind::Number,
     .rule = {.lowest = -1, .highest = 100},
     .store = SetField<&Project::Setting1023>,
     .load = GetField<&Project::Setting1023>},
    {.section = "service",
     .name = "reset_period",
     .label = "Restart count reset",
     .help = "Seconds without a failure after which the restarts count from 0 again; 0: one day.",
     .kind = KeyKind::Number,
     .rule = {.lowest = 0, .highest = kInt32Max},
     .store = SetField<&Project::Setting1034>,
     .load = GetField<&Project::Setting1034>},
    {.section = "service",
     .name = "service_only",
     .label = "Service only",
     .help = "Refuse to run without arguments outside the service manager (message 21).",
     .kind = KeyKind::Boolean,
     .store = SetFlag<&Project::Setting1036>,
     .load = GetFlag<&Project::Setting1036>},

    // [version]
    {.section = "version",
     .name = "include",
     .label = "Version information",
     .help = "Add the version information block; default: true when another version key is set.",
     .kind = KeyKind::Boolean,
     .store =
         [](KeyValue v, BuildSettings& s) {
           SetFlag<&Project::IncludeVersion>(v, s);
           // Remembers that the user has decided, so an explicit false can be told apart from a
           // key that was left out and can hold even when other version values are set.
           s.includeVersionGiven = true;
         },
     .load = GetFlag<&Project::IncludeVersion>},
    {.section = "version",
     .name = "language",
     .label = "Version language",
     .help = "Language tag of the version block, such as \"en-US\".",
     .kind = KeyKind::String,
     .fault = [](const KeyValue& v) -> std::string {
       // 0 is LocaleOfTag's answer for no match, so the store function below can rely on a real
       // id.
       return LocaleOfTag(TextOf(v)) == 0 ? "no Windows locale has this language tag" : "";
     },
     .store =
         [](KeyValue v, BuildSettings& s) {
           s.project.VerLang = LocaleOfTag(TextOf(v));
           s.versionKeysGiven = true;
         },
     .load = [](const BuildSettings&, const Project& p, KeyStyle) -> KeyValue {
       std::string tag = TagOfLocale(p.VerLang);
       if (!tag.empty()) return tag;
       char text[16];
       // The mask keeps the 16 bits that four hexadecimal digits can show. This text is no
       // language tag and would be refused on reading; the line that holds it is written as a
       // comment, because the row's given function is false whenever there is no tag.
       std::snprintf(text, sizeof text, "0x%04X", p.VerLang & 0xFFFFu);
       return std::string(text);
     },
     // The system's default language may have no tag; left out, it is the default again.
     .given = [](const BuildSettings&,
                 const Project& p) { return !TagOfLocale(p.VerLang).empty(); }},
    {.section = "version",
     .name = "file_version",
     .label = "File version",
     .help = "File version, \"1.2.3.4\".",
     .kind = KeyKind::String,
     .fault = FileVersionFault,
     .store = [](KeyValue v, BuildSettings& s) { SetFileVersion(&Project::FileVer, v, s); },
     .load = [](const BuildSettings&, const Project& p,
                KeyStyle) { return VersionText(p.FileVer); }},
    {.section = "version",
     .name = "product_version",
     .label = "Product version",
     .help = "Product version, \"1.2.3.4\".",
     .kind = KeyKind::String,
     .fault = FileVersionFault,
     .store = [](KeyValue v, BuildSettings& s) { SetFileVersion(&Project::ProductVer, v, s); },
     .load = [](const BuildSettings&, const Project& p,
                KeyStyle) { return VersionText(p.ProductVer); }},
    {.section = "version",
     .name = "company_name",
     .label = "Company name",
     .help = "CompanyName text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::CompanyName>,
     .load = GetField<&Project::CompanyName>},
    {.section = "version",
     .name = "file_description",
     .label = "File description",
     .help = "FileDescription text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::FileDescription>,
     .load = GetField<&Project::FileDescription>},
    {.section = "version",
     .name = "file_version_text",
     .label = "File version text",
     .help = "FileVersion text, as shown by Windows.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::FileVersion>,
     .load = GetField<&Project::FileVersion>},
    {.section = "version",
     .name = "internal_name",
     .label = "Internal name",
     .help = "InternalName text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::InternalName>,
     .load = GetField<&Project::InternalName>},
    {.section = "version",
     .name = "legal_copyright",
     .label = "Copyright",
     .help = "LegalCopyright text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::LegalCopyright>,
     .load = GetField<&Project::LegalCopyright>},
    {.section = "version",
     .name = "legal_trademarks",
     .label = "Trademarks",
     .help = "LegalTrademarks text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::LegalTrademarks>,
     .load = GetField<&Project::LegalTrademarks>},
    {.section = "version",
     .name = "product_name",
     .label = "Product name",
     .help = "ProductName text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::ProductName>,
     .load = GetField<&Project::ProductName>},
    {.section = "version",
     .name = "product_version_text",
     .label = "Product version text",
     .help = "ProductVersion text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::ProductVersion>,
     .load = GetField<&Project::ProductVersion>},
    {.section = "version",
     .name = "comments",
     .label = "Comments",
     .help = "Comments text.",
     .kind = KeyKind::Message,
     .rule = {.maxUnits = kVersionTextUnits},
     .store = SetVersionField<&Project::Comments>,
     .load = GetField<&Project::Comments>},

    // [reserved]: launcher settings the runtime reads but does not use yet.
    {.section = "reserved",
     .name = "setting_1006",
     .label = "Setting 1006",
     .help = "Reserved launcher setting 1006 (a number).",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::Setting1006>,
     .load = GetField<&Project::Setting1006>},
    {.section = "reserved",
     .name = "setting_1011",
     .label = "Setting 1011",
     .help = "Reserved launcher setting 1011 (a text).",
     .kind = KeyKind::String,
     .store = SetField<&Project::Setting1011>,
     .load = GetField<&Project::Setting1011>,
     .entry = CFG_SETTING_1011},
    {.section = "reserved",
     .name = "setting_1015",
     .label = "Setting 1015",
     .help = "Reserved launcher setting 1015 (a number).",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::Setting1015>,
     .load = GetField<&Project::Setting1015>},
    {.section = "reserved",
     .name = "setting_1016",
     .label = "Setting 1016",
     .help = "Reserved launcher setting 1016 (a number).",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::Setting1016>,
     .load = GetField<&Project::Setting1016>},
    {.section = "reserved",
     .name = "setting_1029",
     .label = "Setting 1029",
     .help = "Reserved launcher setting 1029 (a number).",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::Setting1029>,
     .load = GetField<&Project::Setting1029>},
    {.section = "reserved",
     .name = "setting_1033",
     .label = "Setting 1033",
     .help = "Reserved launcher setting 1033 (a number).",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::Setting1033>,
     .load = GetField<&Project::Setting1033>},
    {.section = "reserved",
     .name = "setting_1035",
     .label = "Setting 1035",
     .help = "Reserved launcher setting 1035 (a text).",
     .kind = KeyKind::String,
     .store = SetField<&Project::Setting1035>,
     .load = GetField<&Project::Setting1035>,
     .entry = CFG_SETTING_1035},
    {.section = "reserved",
     .name = "setting_1037",
     .label = "Setting 1037",
     .help = "Reserved launcher setting 1037 (a number).",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::Setting1037>,
     .load = GetField<&Project::Setting1037>},
    {.section = "reserved",
     .name = "setting_1038",
     .label = "Setting 1038",
     .help = "Reserved launcher setting 1038 (a text).",
     .kind = KeyKind::String,
     .store = SetField<&Project::Setting1038>,
     .load = GetField<&Project::Setting1038>,
     .entry = CFG_SETTING_1038},
    {.section = "reserved",
     .name = "setting_1039",
     .label = "Setting 1039",
     .help = "Reserved launcher setting 1039 (a number).",
     .kind = KeyKind::Number,
     .rule = {.lowest = kInt32Min, .highest = kInt32Max},
     .store = SetField<&Project::Setting1039>,
     .load = GetField<&Project::Setting1039>},
    {.section = "reserved",
     .name = "setting_1040",
     .label = "Setting 1040",
     .help = "Reserved launcher setting 1040 (a text).",
     .kind = KeyKind::String,
     .store = SetField<&Project::Setting1040>,
     .load = GetField<&Project::Setting1040>,
     .entry = CFG_SETTING_1040},
    {.section = "reserved",
     .name = "setting_1041",
     .label = "Setting 1041",
     .help = "Reserved launcher setting 1041 (a text).",
     .kind = KeyKind::String,
     .store = SetField<&Project::Setting1041>,
     .load = GetField<&Project::Setting1041>,
     .entry = CFG_SETTING_1041},
};

const ProjectKey* FindKey(const std::string& section, const std::string& name) {
  // A plain search from the first row. Section and name must both match exactly, letter case
  // included; null tells the caller that the key is unknown.
  for (const ProjectKey& key : kKeys) {
    if (section == key.section && name == key.name) return &key;
  }
  return nullptr;
}

bool KnownSection(const std::string& section) {
  // Messages are keyed by language and message, so the table has no rows for them and the section
  // has to be named here.
  if (section == "messages") return true;
  for (const ProjectKey& key : kKeys) {
    if (section == key.section) return true;
  }
  return false;
}

// For faults found where there is no Field, such as an unknown key. The caller chooses the region,
// so the line can be the key's rather than the value's.
[[noreturn]] void FailAt(const std::string& origin, bool withLine, const toml::source_region& where,
                         const std::string& key, const std::string& reason) {
  throw ProjectFileError(Where(origin, where, withLine) + key + ": " + reason);
}

// Reads the tables below "messages", one for each language tag or "default". A set is built
// completely before it is put into the project, so a fault in one of its texts leaves no partial
// set behind.
void ReadMessages(const toml::node& node, const std::string& fileName, bool withLine,
                  const std::string& folder, BuildSettings& settings) {
  const toml::table* languages = node.as_table();
  if (languages == nullptr) {
    FailAt(fileName, withLine, node.source(), "messages", "must be a table of language tables");
  }
  Project& project = settings.project;
  // toml++ keeps a table sorted by key, not in the order of the file. Of the tags "de" and
  // "de-DE", the longer one comes second and is the one reported as a duplicate, wherever it
  // stands in the file.
  for (const auto& [tagKey, setNode] : *languages) {
    std::string tag(tagKey.str());
    std::string where = "messages." + tag;
    const toml::table* texts = setNode.as_table();
    if (texts == nullptr)
      FailAt(fileName, withLine, setNode.source(), where, "must be a table of messages");
    bool isDefault = tag == "default";
    MessageSet set;
    if (isDefault) {
      // Starting from the present default texts keeps those the file does not mention. A set for
      // another language starts out as a new MessageSet instead.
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
      // Messages count from 1 and the array from 0, so message 4 goes to index 3. If a table names
      // one message both by number and by name, the one read later stands.
      set.Texts[static_cast<size_t>(number - 1)] = field.Wide(kMessageUnits);
    }
    if (isDefault) {
      // The default texts are kept in two places, which must stay equal: the field of its own and
      // the first message set.
      project.DefaultMessages = set;
      project.MessageSets[0] = set;
    } else {
      // Index 0 is the default set and is passed over, so a set for a language is compared only
      // with the other language sets.
      for (size_t i = 1; i < project.MessageSets.size(); ++i) {
        // Compared by the low 16 bits, which hold the language id. Tags such as "de" and "de-DE"
        // can lead to the same id, so comparing the tags would miss the duplicate.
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
  // A copy, because applying changes the project: it fills in the class path, the targets and
  // more. The real settings must stay as the user gave them for the build to apply later.
  Project trial = settings.project;
  ApplyBuildSettings(settings, trial);
  for (const Project::ConfigEntry& entry : trial.ConfigEntries()) {
    std::string fault = Project::ConfigEntryFault(entry);
    if (fault.empty()) continue;
    std::vector<std::string> keys = Project::ConfigEntryKeys(entry.id);
    // Searched from the back. For a class path that is too long, app.add_class_path is blamed when
    // the source sets it, and otherwise app.class_path.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
      toml::node_view<const toml::node> node = root.at_path(*key);
      // FailAt throws, so the first key found ends the check. If this source sets none of the
      // entry's keys, the loop runs out and nothing is reported against it.
      if (node) FailAt(origin, withLines, node.node()->source(), nameOf(*key), fault);
    }
  }
  // The version texts share one limit, so texts that each fit on their own can still be too long
  // together.
  size_t units = trial.VersionTextUnits();
  if (units <= kVersionTextUnits) return;
  // Named by the longest version text this source sets.
  const toml::node* longest = nullptr;
  std::string longestKey;
  size_t longestSize = 0;
  if (const toml::table* version = root["version"].as_table()) {
    for (const auto& [name, node] : *version) {
      const auto* text = node.as_string();
      // With ">=" the later of two equally long texts is chosen, and even an empty text can be the
      // first candidate. Sizes here are UTF-8 bytes, which is enough to choose whom to name; the
      // limit itself is counted in UTF-16 units.
      if (text != nullptr && text->get().size() >= longestSize) {
        longest = &node;
        longestKey = "version." + std::string(name.str());
        longestSize = text->get().size();
      }
    }
  }
  // This source sets no version text, so there is no line and no key that a message could point
  // at.
  if (longest == nullptr) return;
  FailAt(origin, withLines, longest->source(), nameOf(longestKey),
         "the version texts together are too long for the launcher: " + std::to_string(units) +
             " UTF-16 units, at most " + std::to_string(kVersionTextUnits));
}

}  // namespace

std::span<const ProjectKey> ProjectKeys() {
  // The table has static storage, so the span and pointers to its rows stay valid for the whole
  // run.
  return kKeys;
}

std::string KeyValueText(const ProjectKey& key, const KeyValue& value) {
  // The value must hold the alternative that belongs to the key's kind, as the row's load function
  // provides it; std::get throws otherwise.
  switch (key.kind) {
    case KeyKind::Boolean:
      return std::get<bool>(value) ? "true" : "false";
    case KeyKind::Number:
      return std::to_string(std::get<int64_t>(value));
    case KeyKind::String:
    case KeyKind::Path:
      return Quote(std::get<std::string>(value));
    case KeyKind::Enum: {
      // A value beyond the words is shown as the last of them, the one the launcher falls back to.
      int64_t index = std::get<int64_t>(value);
      size_t count = key.rule.choices.size();
      // The sign is tested before the cast, because a negative number would turn into a huge
      // unsigned one. With three words, 7 and -1 both show the third.
      bool known = index >= 0 && static_cast<size_t>(index) < count;
      return Quote(key.rule.choices[known ? static_cast<size_t>(index) : count - 1]);
    }
    case KeyKind::List:
      return Array(std::get<std::vector<std::string>>(value));
    case KeyKind::Message:
      return Quote(Utf8Of(std::get<std::u16string>(value)));
  }
  return std::string();
}

std::vector<std::string> Project::ConfigEntryKeys(int id) {
  std::vector<std::string> keys;
  // Defined here, beside the table it searches. The names come in table order, which
  // CheckLauncherEntries depends on; for CFG_CLASSPATH they are app.class_path and then
  // app.add_class_path.
  for (const ProjectKey& key : kKeys) {
    if (key.entry == id) keys.push_back(std::string(key.section) + "." + key.name);
  }
  return keys;
}

void ReadProjectKeys(const toml::table& root, const std::string& origin, bool withLines,
                     const std::string& folder, BuildSettings& settings,
                     const std::map<std::string, std::string>& names) {
  // Translates a key into the name the user knows, such as the flag that set it; a key without an
  // entry in the map goes by its own name. The lambda holds a reference to the map, so it must not
  // be used after this call.
  KeyName nameOf = [&names](const std::string& key) {
    auto found = names.find(key);
    return found == names.end() ? key : found->second;
  };
  for (const auto& [sectionKey, sectionNode] : root) {
    std::string section(sectionKey.str());
    // Checked before the content of the section is looked at, so a misspelt section is reported
    // itself and not through its first key.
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
      const ProjectKey* key = FindKey(section, std::string(nameKey.str()));
      if (key == nullptr) {
        FailAt(origin, withLines, nameKey.source(), nameOf(name), "unknown key");
      }
      Field field(valueNode, nameOf(name), origin, folder, withLines);
      // Reading and checking are finished before store is called, so a store function sees
      // accepted values only. Settings stored before a later fault remain, which is why a caller
      // must not go on with them after an exception.
      key->store(ReadKey(*key, field), settings);
    }
  }
  // Comes after the loop, because a launcher entry can be made from several keys and its length is
  // known only when all of them are in place.
  CheckLauncherEntries(root, origin, withLines, settings, nameOf);
}

std::string WriteProjectKeys(const BuildSettings& settings, const Project& project,
                             KeyStyle style) {
  std::string text;
  std::string section;
  for (const ProjectKey& key : kKeys) {
    // The rows of a section stand together, so a change of name means a new table. The line break
    // in front separates the tables.
    if (section != key.section) {
      section = key.section;
      text += "\n[" + section + "]\n";
    }
    std::string value;
    try {
      // Both steps are inside the try block, since a text that is not UTF-8 is found when the
      // value is quoted, where the key is not known.
      value = KeyValueText(key, key.load(settings, project, style));
    } catch (const ProjectFileError& reason) {
      throw ProjectFileError(section + "." + key.name + ": " + reason.what());
    }
    if (style == KeyStyle::Template) {
      text += "# " + std::string(key.help) + "\n";
      // In a template app.jar is the one active key, because it is required; the others are
      // comments that show their present value.
      bool set = section == "app" && std::string(key.name) == "jar";
      text += std::string(set ? "" : "# ") + key.name + " = " + value + "\n";
    } else {
      // A row without a given function is written as active. Where that function says the value
      // was not the user's own, as for a main class from the manifest, the line becomes a comment:
      // still there to read, without any effect when loaded.
      bool set = key.given == nullptr || key.given(settings, project);
      text += std::string(set ? "" : "# ") + key.name + " = " + value + "\n";
    }
  }
  // Message sets: the default set's changed texts, then one table per further language.
  for (size_t i = 0; i < project.MessageSets.size(); ++i) {
    const MessageSet& set = project.MessageSets[i];
    // The first set goes by the word "default", not by its language, matching what ReadMessages
    // expects.
    std::string tag = i == 0 ? "default" : TagOfLocale(set.Language);
    std::string lines;
    for (size_t n = 0; n < set.Texts.size(); ++n) {
      // The default set is compared with the built-in texts, so just the altered ones are written.
      // In another language an empty text means that the message was not given.
      bool changed =
          i == 0 ? Utf8Of(set.Texts[n]) != kDefaultMessageTexts[n] : !set.Texts[n].empty();
      if (!changed) continue;
      try {
        lines += std::string(kMessageNames[n]) + " = " + Quote(Utf8Of(set.Texts[n])) + "\n";
      } catch (const ProjectFileError& reason) {
        throw ProjectFileError("messages." + tag + "." + kMessageNames[n] + ": " + reason.what());
      }
    }
    // A template shows an example in place of the default set, and the lines gathered for that set
    // are dropped. Sets for further languages are still written in full.
    if (style == KeyStyle::Template && i == 0) {
      text += "\n# Launcher messages per language, by number (1-21) or name, for example:\n";
      text += "# [messages.de-DE]\n# no_java = " +
              Quote("Keine passende Java-Laufzeit (mindestens %s) gefunden.") + "\n";
      continue;
    }
    // A set without any text to write gets no table at all.
    if (!lines.empty()) text += "\n[messages." + tag + "]\n" + lines;
  }
  // Each section begins with a line break, the first one too, so the very first character is cut
  // off. The table has rows, so the text is never empty here.
  return text.substr(1);
}
