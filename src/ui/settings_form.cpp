/*
 * Turns the key table into form fields and moves their texts to and from TOML, leaving most
 * judgement of values to the project-file reader. SetText stores a text, then Recheck wraps it in
 * a small TOML table, runs ReadProjectKeys on it and keeps the reason of a thrown ProjectFileError
 * as the fault. Table gathers the given fields into one tree, which Settings, ProjectText and the
 * joint check in Recheck share. A position in Fields() indexes texts_, given_ and faults_;
 * messages live in tables_ instead, where shown_ selects the table. Relative paths start from
 * Folder(), so they are rewritten when that folder changes.
 */
#include "ui/settings_form.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "project/project.h"
#include "tools/temporary_file.h"
#include "ui/window_rules.h"

namespace {

// The origin the checks name; stripped again from the reasons a field shows.
constexpr const char* kOrigin = "Settings";

FieldControl ControlOf(KeyKind kind) {
  switch (kind) {
    case KeyKind::Boolean:
      return FieldControl::Check;
    case KeyKind::Number:
      return FieldControl::Number;
    case KeyKind::String:
      return FieldControl::Text;
    case KeyKind::Path:
      return FieldControl::Path;
    case KeyKind::Enum:
      return FieldControl::Choice;
    case KeyKind::List:
      return FieldControl::List;
    case KeyKind::Message:
      return FieldControl::Paragraph;
  }
  // Reached for a value that no case names: such a key still gets a field, as plain text.
  return FieldControl::Text;
}

// "no_java" as a label: "No java".
std::string LabelOfName(const std::string& name) {
  std::string label = name;
  for (char& c : label) {
    if (c == '_') c = ' ';
  }
  // Tests and shifts ASCII letters directly, so the result does not depend on the locale; a first
  // character outside a to z stays as it is.
  if (!label.empty() && label[0] >= 'a' && label[0] <= 'z')
    label[0] = static_cast<char>(label[0] - 'a' + 'A');
  return label;
}

// Keys come first and messages last, and the resulting order is what every field position in the
// form refers to.
std::vector<FieldSpec> MakeFields() {
  std::vector<FieldSpec> fields;
  for (const ProjectKey& key : ProjectKeys()) {
    FieldSpec field;
    // Section "app" and name "jar" give "app.jar". The reader's errors are matched against this
    // id, so it must be spelled as the reader spells the key.
    field.id = std::string(key.section) + "." + key.name;
    field.section = key.section;
    field.label = key.label;
    field.help = key.help;
    field.control = ControlOf(key.kind);
    if (key.kind == KeyKind::Enum) {
      for (const char* word : key.rule.choices) field.choices.push_back(word);
    }
    field.path = key.rule.path;
    // Keeps the entry's address, not a copy: the key table must live as long as the static field
    // list that holds this pointer.
    field.key = &key;
    fields.push_back(std::move(field));
  }
  for (size_t n = 0; n < kMessageNames.size(); ++n) {
    FieldSpec field;
    field.id = std::string("messages.default.") + kMessageNames[n];
    field.section = "messages";
    field.label = LabelOfName(kMessageNames[n]);
    field.help = "Message " + std::to_string(n + 1) + "; empty: \"" + kDefaultMessageTexts[n] +
                 "\" in the default table, the default table's text in a language's";
    field.placeholder = kDefaultMessageTexts[n];
    field.control = FieldControl::Paragraph;
    // Numbered from 1 so that 0 can mean "not a message". The code that reads a message's text
    // subtracts 1 again to index its table.
    field.message = static_cast<int>(n) + 1;
    fields.push_back(std::move(field));
  }
  return fields;
}

// The value a check box or choice shows when the project leaves it unset: the setting's default.
std::string DefaultText(const FieldSpec& field) {
  // A message has no key entry to load from, and its control shows nothing until a text is given.
  if (field.key == nullptr) return std::string();
  if (field.control != FieldControl::Check && field.control != FieldControl::Choice) {
    return std::string();
  }
  BuildSettings defaults;
  // Reads the default out of freshly constructed settings, so it is not repeated here and follows
  // any change made to BuildSettings.
  KeyValue value = field.key->load(defaults, defaults.project, KeyStyle::Resolved);
  if (field.control == FieldControl::Check) return std::get<bool>(value) ? "true" : "false";
  auto index = static_cast<size_t>(std::get<int64_t>(value));
  // An index outside the words shows the last word. With three choices, 1 gives the second and 3
  // gives the third; -1 becomes a huge size_t and also gives the third. The list must hold at
  // least one word.
  return index < field.choices.size() ? field.choices[index] : field.choices.back();
}

// The folder without its trailing separator, except at a root: "/home/u/a.toml" has its name at 8
// and gives "/home/u", while "/a.toml" has it at 1 and keeps "/". A bare name starts at 0 and
// gives an empty folder.
std::string FolderOf(const std::string& fullPath) {
  size_t start = platform::FileNameStart(fullPath);
  if (start <= 1) return fullPath.substr(0, start);
  return fullPath.substr(0, start - 1);
}

// The items of a list field: one a line, empty lines left out.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  // The comparison includes size() so that a last line without a line break is still taken. For
  // "a\r\n\nb" (5 characters) start goes 0, 3, 4 and then 6, which ends the loop with the items
  // "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    if (!item.empty() && item.back() == '\r') item.pop_back();
    if (!item.empty()) items.push_back(std::move(item));
    start = end + 1;
  }
  return items;
}

// Puts line breaks between items and none after the last. LinesOf splits the text back into the
// same items as long as none is empty, holds a line break or ends in a carriage return.
std::string JoinLines(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? "\n" : "") + items[i];
  return text;
}

// Whether a path text is one the key takes as a word or as none, not a path.
bool IsPathWord(const FieldSpec& field, const std::string& text) {
  // Needs a field with a key entry. Callers test for a Path control first, which a message never
  // has.
  const KeyRule& rule = field.key->rule;
  return std::find(rule.choices.begin(), rule.choices.end(), text) != rule.choices.end();
}

// A path relative to from, as a path that reaches the same file from to: the full path when the
// folders differ.
std::string Rebased(const std::string& path, const std::string& from, const std::string& to) {
  // The folders are compared as text. Two spellings of one folder therefore yield a full path,
  // which is longer but still reaches the same file.
  if (path.empty() || from == to || platform::IsFullPath(path)) return path;
  return platform::FullPathFrom(from, path);
}

// The field's text as the TOML value a project file holds, put into section under the key's name;
// false with the reason when the text is no value of its kind.
bool PutValue(const FieldSpec& field, const std::string& text, toml::table& section,
              std::string& fault) {
  // The part after the last dot: "app.jar" gives "jar".
  std::string name = field.id.substr(field.id.rfind('.') + 1);
  switch (field.control) {
    case FieldControl::Check:
      section.insert_or_assign(name, text == "true");
      return true;
    case FieldControl::Number: {
      int64_t number = 0;
      const char* end = text.data() + text.size();
      // Parses without regard to locale and takes no leading blank or plus sign. "12x" yields 12
      // but stops at the x, so the second test below refuses it; an empty text or a number beyond
      // 64 bits comes back as an error.
      auto [stop, error] = std::from_chars(text.data(), end, number);
      if (error != std::errc() || stop != end) {
        fault = "must be a whole number";
        return false;
      }
      section.insert_or_assign(name, number);
      return true;
    }
    case FieldControl::List: {
      toml::array items;
      // A text of line breaks alone leaves no items, so the key is then written as an empty array
      // rather than left out.
      for (const std::string& item : LinesOf(text)) items.push_back(item);
      section.insert_or_assign(name, std::move(items));
      return true;
    }
    case FieldControl::Text:
    case FieldControl::Path:
    case FieldControl::Choice:
    case FieldControl::Paragraph:
      section.insert_or_assign(name, text);
      return true;
  }
  return true;
}

// The table a key's value goes into: its section.
toml::table& SectionOf(toml::table& root, const FieldSpec& field) {
  // emplace leaves an entry that exists alone and returns it, so fields of one section share one
  // table. The entry must be a table already, or as_table() gives null.
  return *root.emplace<toml::table>(field.section).first->second.as_table();
}

// The table of one language's messages (tag "default": the default texts).
toml::table& MessagesOf(toml::table& root, const std::string& tag) {
  // Both levels are created when absent, so calling this without using the result still adds an
  // empty table for the tag. LanguageFault and Table rely on that.
  auto& messages = *root.emplace<toml::table>("messages").first->second.as_table();
  return *messages.emplace<toml::table>(tag).first->second.as_table();
}

// What the reader answers a second table for a language the project has a table for already.
constexpr const char* kSecondTable = "a second message set for the same language";

// The reason of a ProjectFileError the checks raised for the field: what follows "Settings: id: ".
std::optional<std::string> ReasonFor(const std::string& text, const std::string& id) {
  // The closing ": " makes the id match as a whole: an error on "messages.de.no_java" is not taken
  // for one on "messages.de". From "Settings: app.jar: is required" the caller gets "is required".
  std::string prefix = std::string(kOrigin) + ": " + id + ": ";
  if (text.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return text.substr(prefix.size());
}

// A node's value as its field's control shows it.
std::string TextOfNode(const FieldSpec& field, const toml::node& node) {
  // The node's own type decides, not the field's control. Array items that are not strings are
  // left out, and a node of another type, such as a date, gives an empty text.
  if (const auto* text = node.as_string()) return text->get();
  if (const auto* number = node.as_integer()) return std::to_string(number->get());
  if (const auto* flag = node.as_boolean()) return flag->get() ? "true" : "false";
  if (const auto* array = node.as_array()) {
    std::vector<std::string> items;
    for (const toml::node& item : *array) {
      if (const auto* text = item.as_string()) items.push_back(text->get());
    }
    return JoinLines(items);
  }
  (void)field;
  return std::string();
}

// visit hands the formatter the concrete type, which then quotes and escapes as TOML needs. Naming
// just this one flag turns off multi-line strings, so a line break in a text is written as \n,
// while letters beyond ASCII stay readable.
std::string ValueText(const toml::node& node) {
  std::ostringstream out;
  node.visit([&out](const auto& value) {
    out << toml::toml_formatter{value, toml::format_flags::allow_unicode_strings};
  });
  return out.str();
}

}  // namespace

// Check boxes and choices start with their defaults visible but not given, so an untouched form
// writes none of them. Nothing is checked here: faults appear from the first change on, and a
// missing JAR is reported by Settings.
SettingsForm::SettingsForm() {
  const std::vector<FieldSpec>& fields = Fields();
  texts_.resize(fields.size());
  given_.assign(fields.size(), false);
  faults_.resize(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) texts_[i] = DefaultText(fields[i]);
  // The default table must stay at position 0: Placeholder, LanguageFault, AddLanguage and
  // RemoveLanguage all count on it.
  tables_.push_back(MessageTable{"default", {}, {}});
}

// Built once, on first use, and unchanged afterwards, so positions and references into the list
// stay good for the life of the program.
const std::vector<FieldSpec>& SettingsForm::Fields() {
  static const std::vector<FieldSpec> fields = MakeFields();
  return fields;
}

std::vector<FormTab> SettingsForm::Tabs() {
  std::vector<FormTab> tabs;
  const std::vector<FieldSpec>& fields = Fields();
  std::vector<std::string> sections;
  for (const FieldSpec& field : fields) sections.push_back(field.section);
  for (const std::string& section : window_rules::SettingsTabOrder(sections)) {
    FormTab tab{section, window_rules::SectionTitle(section), {}, false};
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].section != section) continue;
      tab.fields.push_back(i);
      // One message field is enough to give the tab its language controls.
      tab.languages = tab.languages || fields[i].message != 0;
    }
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

// An unknown id gives a position past the end, which Open tests for. Folder and Recheck index with
// the result for "app.jar" directly, so that key must stay in the table.
size_t SettingsForm::Find(const std::string& id) {
  const std::vector<FieldSpec>& fields = Fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].id == id) return i;
  }
  return fields.size();
}

// The reference points into the form: copy the text before changing a field, adding or removing a
// language, or opening a file.
const std::string& SettingsForm::Text(size_t field) const {
  int message = Fields()[field].message;
  if (message != 0) return tables_[shown_].texts[static_cast<size_t>(message - 1)];
  return texts_[field];
}

const std::string& SettingsForm::Fault(size_t field) const {
  int message = Fields()[field].message;
  if (message != 0) return tables_[shown_].faults[static_cast<size_t>(message - 1)];
  return faults_[field];
}

bool SettingsForm::Given(size_t field) const {
  FieldControl control = Fields()[field].control;
  // These controls always show some text, so emptiness cannot tell whether the project sets them;
  // the flag does. For other controls the flag is ignored, and clearing the text is what unsets
  // the key.
  if (control == FieldControl::Check || control == FieldControl::Choice) return given_[field];
  return !Text(field).empty();
}

void SettingsForm::SetText(size_t field, const std::string& text) {
  int message = Fields()[field].message;
  if (message != 0) {
    tables_[shown_].texts[static_cast<size_t>(message - 1)] = text;
  } else {
    texts_[field] = text;
    given_[field] = true;
  }
  // Checks the whole form, not just this field: a new JAR path can move the folder that other
  // paths start from, and a fault between two fields can come or go with either.
  Recheck();
}

std::string SettingsForm::Placeholder(size_t field) const {
  const FieldSpec& spec = Fields()[field];
  if (spec.message == 0 || shown_ == 0) return spec.placeholder;
  // An empty message in a language's table shows the default table's text, and if that is empty
  // too, the built-in one.
  const std::string& fallback = tables_[0].texts[static_cast<size_t>(spec.message - 1)];
  return fallback.empty() ? spec.placeholder : fallback;
}

bool SettingsForm::Acceptable() const {
  std::vector<std::string> faults = faults_;
  // Goes through the hidden tables as well, so a fault in a language not on screen still blocks
  // OK. FaultyHiddenLanguages tells the user where to look.
  for (const MessageTable& table : tables_) {
    faults.insert(faults.end(), table.faults.begin(), table.faults.end());
  }
  return window_rules::SettingsOkEnabled(faults);
}

std::vector<std::string> SettingsForm::Languages() const {
  std::vector<std::string> tags;
  for (const MessageTable& table : tables_) tags.push_back(table.tag);
  return tags;
}

void SettingsForm::ShowLanguage(size_t language) {
  // A position out of range is ignored, which keeps shown_ a valid index into tables_.
  if (language < tables_.size()) shown_ = language;
}

std::string SettingsForm::LanguageFault(const std::string& tag) const {
  if (tag.empty()) return std::string();
  for (const MessageTable& table : tables_) {
    if (table.tag == tag) return kSecondTable;
  }
  // The reader decides, from the tables the project holds with this one added.
  toml::table root;
  // Starts at 1 because the default table stands for no language. The tables are added empty, so
  // faulty message texts cannot be mistaken for a fault of the tag.
  for (size_t i = 1; i < tables_.size(); ++i) MessagesOf(root, tables_[i].tag);
  MessagesOf(root, tag);
  try {
    BuildSettings scratch;
    ReadProjectKeys(root, kOrigin, false, Folder(), scratch);
  } catch (const ProjectFileError& error) {
    // Named is the new tag, or the table already there for its language.
    for (const MessageTable& table : tables_) {
      std::optional<std::string> reason = ReasonFor(error.what(), "messages." + table.tag);
      if (reason) return *reason;
    }
    std::optional<std::string> reason = ReasonFor(error.what(), "messages." + tag);
    // An error that names none of the tables is shown whole, so the tag is still refused with a
    // reason.
    return reason ? *reason : error.what();
  }
  return std::string();
}

bool SettingsForm::AddLanguage(const std::string& tag) {
  if (tag.empty() || !LanguageFault(tag).empty()) return false;
  // In the order of their tags, as a saved file lists them and the reader takes them.
  auto at = std::lower_bound(
      tables_.begin() + 1, tables_.end(), tag,
      [](const MessageTable& table, const std::string& name) { return table.tag < name; });
  // Insertion can move the vector's storage, so the position is taken from the iterator insert
  // returns. With default, de and fr present, "en" lands at 2, and shown_ becomes 2.
  at = tables_.insert(at, MessageTable{tag, {}, {}});
  shown_ = static_cast<size_t>(at - tables_.begin());
  Recheck();
  return true;
}

void SettingsForm::RemoveLanguage() {
  if (shown_ == 0) return;
  tables_.erase(tables_.begin() + static_cast<std::ptrdiff_t>(shown_));
  // shown_ was at least 1, so the table before it exists; it may be the default one.
  --shown_;
  Recheck();
}

std::vector<std::string> SettingsForm::FaultyHiddenLanguages() const {
  std::vector<std::string> tags;
  for (size_t i = 0; i < tables_.size(); ++i) {
    const auto& faults = tables_[i].faults;
    bool faulty = std::any_of(faults.begin(), faults.end(),
                              [](const std::string& fault) { return !fault.empty(); });
    // The default table counts here too when a language is shown.
    if (i != shown_ && faulty) tags.push_back(tables_[i].tag);
  }
  return tags;
}

std::string SettingsForm::Folder() const {
  if (!projectPath_.empty()) return FolderOf(projectPath_);
  const std::string& jar = texts_[Find("app.jar")];
  // Made full first, so that a JAR given as a bare file name still yields a folder instead of an
  // empty text.
  if (!jar.empty()) return FolderOf(platform::FullPath(jar));
  return platform::CurrentFolder();
}

toml::table SettingsForm::Table(const std::string& folder) const {
  const std::vector<FieldSpec>& fields = Fields();
  const std::string from = Folder();
  toml::table root;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& field = fields[i];
    // Message fields are skipped because they mirror just the shown table; the loop over tables_
    // below writes them for every language.
    if (field.message != 0 || !Given(i)) continue;
    std::string text = texts_[i];
    // Words the key takes in place of a path must stay as they are: rebased, they would turn into
    // file names.
    if (field.control == FieldControl::Path && !IsPathWord(field, text)) {
      text = Rebased(text, from, folder);
    } else if (field.control == FieldControl::List && field.key->rule.resolvePaths) {
      std::vector<std::string> items = LinesOf(text);
      for (std::string& item : items) item = Rebased(item, from, folder);
      text = JoinLines(items);
    }
    std::string fault;
    if (!PutValue(field, text, SectionOf(root, field), fault)) {
      // Worded like the reader's own errors, so callers see one format. Recheck does not get here,
      // since it calls Table only after each field has passed PutValue.
      throw ProjectFileError(std::string(kOrigin) + ": " + field.id + ": " + fault);
    }
  }
  // A language's table is written even without a text: the launcher then has that language's
  // table, holding the default texts.
  for (const MessageTable& table : tables_) {
    bool any = std::any_of(table.texts.begin(), table.texts.end(),
                           [](const std::string& text) { return !text.empty(); });
    // Without texts the default table would say nothing, so it is left out of the file.
    if (table.tag == "default" && !any) continue;
    toml::table& set = MessagesOf(root, table.tag);
    for (size_t n = 0; n < table.texts.size(); ++n) {
      if (!table.texts[n].empty()) set.insert_or_assign(kMessageNames[n], table.texts[n]);
    }
  }
  return root;
}

// Runs in two passes. The reader throws at its first fault, so each given value is first read in a
// table of its own, where it cannot hide the fault of another. Once these all pass, the fields are
// read together for rules that span several keys.
void SettingsForm::Recheck() {
  const std::vector<FieldSpec>& fields = Fields();
  const std::string folder = Folder();
  bool anyFault = false;
  for (size_t i = 0; i < fields.size(); ++i) {
    faults_[i].clear();
    // The old fault was cleared just before, so a field that has become unset does not keep it.
    if (fields[i].message != 0 || !Given(i)) continue;
    toml::table root;
    if (!PutValue(fields[i], texts_[i], SectionOf(root, fields[i]), faults_[i])) {
      anyFault = true;
      continue;
    }
    try {
      BuildSettings scratch;
      ReadProjectKeys(root, kOrigin, false, folder, scratch);
    } catch (const ProjectFileError& error) {
      std::optional<std::string> reason = ReasonFor(error.what(), fields[i].id);
      // An error that does not name this field is shown whole, origin included, rather than lost.
      faults_[i] = reason ? *reason : error.what();
      anyFault = true;
    }
  }
  for (MessageTable& table : tables_) {
    for (size_t n = 0; n < table.texts.size(); ++n) {
      table.faults[n].clear();
      if (table.texts[n].empty()) continue;
      toml::table root;
      MessagesOf(root, table.tag).insert_or_assign(kMessageNames[n], table.texts[n]);
      try {
        BuildSettings scratch;
        ReadProjectKeys(root, kOrigin, false, folder, scratch);
      } catch (const ProjectFileError& error) {
        std::optional<std::string> reason =
            ReasonFor(error.what(), "messages." + table.tag + "." + kMessageNames[n]);
        table.faults[n] = reason ? *reason : error.what();
        anyFault = true;
      }
    }
  }
  // The joint check would stop at a fault already shown, and Table throws on a number that does
  // not parse.
  if (anyFault) return;
  // What the fields must fit together: the launcher's table entries that several keys fill.
  try {
    BuildSettings scratch;
    ReadProjectKeys(Table(folder), kOrigin, false, folder, scratch);
  } catch (const ProjectFileError& error) {
    for (size_t i = 0; i < fields.size(); ++i) {
      std::optional<std::string> reason = ReasonFor(error.what(), fields[i].id);
      // Messages are left to the loop below: their ids here name the default table, whichever
      // language is shown.
      if (reason && fields[i].message == 0) {
        faults_[i] = *reason;
        return;
      }
    }
    for (MessageTable& table : tables_) {
      for (size_t n = 0; n < table.texts.size(); ++n) {
        std::optional<std::string> reason =
            ReasonFor(error.what(), "messages." + table.tag + "." + kMessageNames[n]);
        if (reason) {
          table.faults[n] = *reason;
          return;
        }
      }
    }
    // A fault no field is named in is shown on the JAR's field, which every project has.
    faults_[Find("app.jar")] = error.what();
  }
}

void SettingsForm::Open(const std::string& path) {
  // The reader decides whether the file can be used, with its own "file:line: key: reason".
  LoadProjectFile(path);
  toml::table root;
  try {
    root = toml::parse_file(platform::FullPath(path));
  } catch (const toml::parse_error& error) {
    throw ProjectFileError(path + ":" + std::to_string(error.source().begin.line) + ": " +
                           std::string(error.description()));
  }
  // Everything is filled into a second form, and this one is replaced in the last step, so an
  // exception on the way leaves it as it was. The new form shows the default table.
  SettingsForm opened;
  // Set before Recheck runs, because the file's folder is where its relative paths start.
  opened.projectPath_ = platform::FullPath(path);
  const std::vector<FieldSpec>& fields = Fields();
  for (const auto& [sectionKey, sectionNode] : root) {
    std::string section(sectionKey.str());
    const toml::table* table = sectionNode.as_table();
    if (table == nullptr) continue;
    if (section == "messages") {
      // In the order of their tags, as the reader takes them.
      for (const auto& [tag, set] : *table) {
        const toml::table* texts = set.as_table();
        if (texts == nullptr) continue;
        if (tag.str() != "default") {
          // Iterating a TOML table goes in key order, so appending keeps the languages sorted as
          // AddLanguage's binary search needs. "default" may turn up anywhere among them and goes
          // to position 0.
          opened.tables_.push_back(MessageTable{std::string(tag.str()), {}, {}});
        }
        MessageTable& target = tag.str() == "default" ? opened.tables_[0] : opened.tables_.back();
        for (const auto& [name, text] : *texts) {
          int number = MessageNumber(std::string(name.str()));
          const auto* string = text.as_string();
          if (number == 0 || string == nullptr) continue;  // the reader took the file: none such
          target.texts[static_cast<size_t>(number - 1)] = string->get();
        }
      }
      continue;
    }
    for (const auto& [name, node] : *table) {
      size_t i = Find(section + "." + std::string(name.str()));
      if (i == fields.size()) continue;
      opened.texts_[i] = TextOfNode(fields[i], node);
      // Marks the key as set even when its value equals the default, so saving writes that check
      // box or choice again.
      opened.given_[i] = true;
    }
  }
  opened.Recheck();
  *this = std::move(opened);
}

// Writes keys in form order instead of the alphabetical order of a TOML table. The loop skips the
// same fields as Table, so each key it looks up is there.
std::string SettingsForm::ProjectText(const std::string& folder) const {
  toml::table root = Table(folder);
  std::string text = "# Korvane Ostrel project file, saved by the desktop app.\n";
  const std::vector<FieldSpec>& fields = Fields();
  std::string section;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& field = fields[i];
    if (field.message != 0 || !Given(i)) continue;
    // A header is written when the section changes, so fields of one section must stand together
    // in the list; otherwise its header would appear twice, which TOML forbids.
    if (field.section != section) {
      section = field.section;
      text += "\n[" + section + "]\n";
    }
    std::string name = field.id.substr(section.size() + 1);
    text += name + " = " + ValueText(*root[section][name].node()) + "\n";
  }
  if (const toml::table* messages = root["messages"].as_table()) {
    for (const auto& [tag, set] : *messages) {
      std::string tagName(tag.str());
      // TOML takes a key unquoted only if it is made of these characters: "de-AT" is written as it
      // is, any other tag in quotes.
      bool bare =
          !tagName.empty() && tagName.find_first_not_of(
                                  "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "abcdefghijklmnopqrstuvwxyz0123456789_-") == std::string::npos;
      text +=
          "\n[messages." + (bare ? tagName : ValueText(toml::value<std::string>(tagName))) + "]\n";
      for (const auto& [name, value] : *set.as_table()) {
        text += std::string(name.str()) + " = " + ValueText(value) + "\n";
      }
    }
  }
  return text;
}

void SettingsForm::Save(const std::string& path) {
  // A file that the reader would refuse is not written: it could not even be opened again.
  Settings();
  std::string full = platform::FullPath(path);
  std::string folder = FolderOf(full);
  std::string text = ProjectText(folder);
  std::string folderWithSeparator = folder;
  // A root folder such as "/" ends in a separator already and must not get a second one.
  if (folderWithSeparator.empty() || folderWithSeparator.back() != platform::kPathSeparator) {
    folderWithSeparator += platform::kPathSeparator;
  }
  auto failed = [&full](const std::string& step) {
    // Read before anything else can overwrite it, so call this lambda directly after the step that
    // failed.
    uint32_t code = platform::LastError();
    std::string reason = code != 0 ? platform::ErrorText(code) : std::string();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return ProjectFileError("The project file could not be " + step + " " + full +
                            (reason.empty() ? "." : ": " + reason));
  };
  // Created in the target's own folder, because a rename can replace a file in one step only
  // within one file system.
  std::string temporaryPath = platform::MakeUniqueFile(folderWithSeparator, ".ostrel-project-");
  if (temporaryPath.empty()) throw failed("written beside");
  TemporaryFile temporary(temporaryPath);
  // Binary mode keeps the line breaks as written on every platform.
  std::FILE* file = platform::OpenFile(temporaryPath, "wb");
  if (file == nullptr) throw failed("written to");
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The call stands left of && so that it runs even after a failed write. The same order below
  // makes sure the file is closed, and an error that shows up only when buffered data goes out
  // still counts.
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written) throw failed("written to");
  if (!platform::ReplaceFile(temporaryPath, full)) throw failed("put in place as");
  // Comes after the replacement, when the temporary name is no longer in use; until then each
  // throw leaves the file in the guard's hands.
  temporary.Release();

  // The form now belongs to the file: its relative paths start from the file's folder.
  const std::vector<FieldSpec>& fields = Fields();
  // Must be taken before projectPath_ changes below. Afterwards Folder() would return the new
  // folder, both sides would be equal, and Rebased would leave the paths pointing at the wrong
  // files.
  const std::string from = Folder();
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& field = fields[i];
    // Repeats on the form's texts what Table did for the saved file, so the form and the file name
    // the same paths. Empty texts pass through Rebased unchanged.
    if (field.control == FieldControl::Path && !IsPathWord(field, texts_[i])) {
      texts_[i] = Rebased(texts_[i], from, folder);
    } else if (field.control == FieldControl::List && field.key->rule.resolvePaths) {
      std::vector<std::string> items = LinesOf(texts_[i]);
      for (std::string& item : items) item = Rebased(item, from, folder);
      texts_[i] = JoinLines(items);
    }
  }
  projectPath_ = full;
  Recheck();
}

BuildSettings SettingsForm::Settings() const {
  const std::string folder = Folder();
  BuildSettings settings;
  settings.project.ProjectFile = projectPath_;
  // Set before the reader runs, so it holds unless a key replaces it.
  settings.outputDir = folder;
  ReadProjectKeys(Table(folder), kOrigin, false, folder, settings);
  // Tested here and not in Recheck, which skips empty fields: a form without a JAR can be free of
  // faults and still be refused when it is saved.
  if (settings.jarPath.empty()) {
    throw ProjectFileError(std::string(kOrigin) +
                           ": app.jar: is required: name the executable JAR");
  }
  CheckTargets(settings, kOrigin);
  return settings;
}
