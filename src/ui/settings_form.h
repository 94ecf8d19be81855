// The desktop app's settings: every key of the project file as a field of a form, drawn from the
// key table (project/project_keys.h) so that a key added there appears in every front end with no
// front-end code. The form holds each value as its control shows it, checks it with the project
// file reader's own rules, opens and saves project files, and gives the build settings Generate
// uses. Nothing here knows a toolkit.
#pragma once

#include <toml++/toml.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "project/project.h"
#include "project/project_file.h"
#include "project/project_keys.h"

/// The control a field is drawn with.
enum class FieldControl {
  Text,       // one line of text (String)
  Path,       // one line of text with a Browse button (Path)
  List,       // one item a line (List)
  Number,     // a whole number (Number)
  Choice,     // one of the words of FieldSpec::choices (Enum)
  Check,      // a check box (Boolean)
  Paragraph,  // text a person reads, line breaks kept (Message)
};

/// One field of the form: a key of the project file.
struct FieldSpec {
  std::string id;  // the key as a project file names it: "app.jar", "messages.default.no_java"; a
                   // message's field shows that message of the language chosen (ShownLanguage)
  std::string section;      // the section whose tab shows it: "app", "messages"
  std::string label;        // a few words naming it
  std::string help;         // one line on what it does and takes: the control's tooltip
  std::string placeholder;  // shown in an empty field: what stands when it is left empty
                            // (a message's depends on the language shown: see Placeholder)
  FieldControl control = FieldControl::Text;
  std::vector<std::string> choices;  // Choice: the words, in order
  PathMust path = PathMust::File;    // Path: what a Browse dialog chooses
  const ProjectKey* key = nullptr;   // its entry in the key table; null for a message
  int message = 0;                   // the message's number (1 to 21); 0 for a key
};

/// One tab of the form: a section of the project file.
struct FormTab {
  std::string section;
  std::string title;
  std::vector<size_t> fields;  // positions in SettingsForm::Fields(), in the table's order
  /// The tab holds the messages: above its fields, the choice of language with Add language and
  /// Remove language.
  bool languages = false;
};

class SettingsForm {
 public:
  SettingsForm();

  /// Every field, in the order of the key table; the default set's messages last.
  static const std::vector<FieldSpec>& Fields();
  /// The tabs, in the order of the key table's sections; the messages' tab after the version's.
  static std::vector<FormTab> Tabs();
  /// The position of the field with this id; Fields().size() when there is none.
  static size_t Find(const std::string& id);

  /// The value as its control shows it: Check "true" or "false", List one item a line, Choice the
  /// word; "" for a text field the project leaves unset. A message's is the shown language's.
  const std::string& Text(size_t field) const;
  /// Whether the project file would set the field: a non-empty text, a check box or choice that
  /// the opened file set or the user changed.
  bool Given(size_t field) const;
  /// Sets a field as its control shows it; the check box or choice becomes given. A message is set
  /// in the shown language.
  void SetText(size_t field, const std::string& text);
  /// What an empty field stands for: a message of a language falls back to the default table's
  /// text, a message of the default table to the built-in text.
  std::string Placeholder(size_t field) const;

  /// Why the field's value cannot be taken, checked by the project-file reader's rules (alone,
  /// and with the other fields for what they must fit together); "" when it can. A message's is
  /// the shown language's.
  const std::string& Fault(size_t field) const;
  /// Whether no field of any language has a fault: the settings window's OK is enabled.
  bool Acceptable() const;

  // ---- the message tables: "default" (the default texts), then one for each language ----

  /// The tables' names: "default" first, then the language tags in the order a saved file lists
  /// them.
  std::vector<std::string> Languages() const;
  /// The position in Languages() of the table the message fields show; 0 (default) at first.
  size_t ShownLanguage() const { return shown_; }
  /// Shows another table in the message fields.
  void ShowLanguage(size_t language);
  /// Why a table for this tag cannot be added, by the reader's rules: no Windows locale has the
  /// tag, or the project has a table for that language already; "" when it can (or tag is "").
  std::string LanguageFault(const std::string& tag) const;
  /// Adds an empty table for the tag and shows it; false, changing nothing, when LanguageFault
  /// names a reason or the tag is empty.
  bool AddLanguage(const std::string& tag);
  /// Removes the shown table and shows the one before it; the default table is never removed.
  void RemoveLanguage();
  /// The languages other than the shown one that hold a message with a fault.
  std::vector<std::string> FaultyHiddenLanguages() const;

  /// The full path of the project file opened or saved last; empty when there is none.
  const std::string& ProjectPath() const { return projectPath_; }
  /// The folder relative paths start from: the project file's, else the JAR's, else the current.
  std::string Folder() const;

  /// Replaces every field with the file's values. Throws ProjectFileError ("file:line: key:
  /// reason") when the file cannot be read or `ostrelc build` would refuse it; then the form is
  /// as it was.
  void Open(const std::string& path);
  /// The fields as a project file that `ostrelc build` reads back to the same settings; relative
  /// paths start from folder. Throws ProjectFileError when a field cannot be written.
  std::string ProjectText(const std::string& folder) const;
  /// Writes ProjectText to path under a temporary name and renames it into place; the form then
  /// belongs to that file. Throws ProjectFileError with the reason, and writes nothing, when the
  /// settings cannot be used (see Settings) or the file cannot be written; the file at path is
  /// then as it was.
  void Save(const std::string& path);
  /// The build settings of the fields, as `ostrelc build` reads them from the saved file. Throws
  /// ProjectFileError ("Settings: key: reason") when they cannot be used.
  BuildSettings Settings() const;

 private:
  // The fields as a TOML table; relative paths rewritten to start from folder.
  toml::table Table(const std::string& folder) const;
  void Recheck();

  // The messages of one table as their fields show them, message 1 first; "" falls back.
  struct MessageTable {
    std::string tag;
    std::array<std::string, MessageSet::kCount> texts;
    std::array<std::string, MessageSet::kCount> faults;
  };

  // Indexed by field; a message's entries are unused (see tables_).
  std::vector<std::string> texts_;
  std::vector<bool> given_;
  std::vector<std::string> faults_;
  std::string projectPath_;
  // "default" first, then the languages in the order of their tags, as the reader takes them.
  std::vector<MessageTable> tables_;
  size_t shown_ = 0;
};
