// The keys of the project file: how each is read into the build settings and how it is written
// back, from one table, so that reading, "ostrelc init" and "--print-config" never disagree.
// The table is also what a settings form walks: each key's section, label, kind, help and rule.
#pragma once

#include <toml++/toml.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "project/project_file.h"

/// What a key holds, which decides how it is read, checked and written.
enum class KeyKind {
  /// true or false.
  Boolean,
  /// A whole number between KeyRule::lowest and KeyRule::highest.
  Number,
  /// A text without control characters: a name, class, option or argument.
  String,
  /// A file or folder relative to the project file's folder, that must exist (KeyRule::path); read
  /// as a full path. The words of KeyRule::choices stand for themselves instead.
  Path,
  /// One of the words of KeyRule::choices; its value is the word's position.
  Enum,
  /// An array of texts as String holds them, none empty; each item resolved as Path is when
  /// KeyRule::path names what it must be.
  List,
  /// A text a person reads (line breaks kept), of at most KeyRule::maxUnits UTF-16 units.
  Message,
};

/// How WriteProjectKeys writes a key.
enum class KeyStyle {
  /// Every key commented out with its value and a one-line explanation; only the JAR is set.
  Template,
  /// Every key set to its value: the resolved settings.
  Resolved,
};

/// What a path must name.
enum class PathMust { File, Folder, FileOrFolder };

/// A key's value as its kind holds it: Boolean bool; Number and Enum int64_t; String and Path
/// std::string; List a vector; Message UTF-16 text.
using KeyValue = std::variant<bool, int64_t, std::string, std::vector<std::string>, std::u16string>;

/// The rule of a kind; only the members of the key's kind mean anything.
struct KeyRule {
  int64_t lowest = 0;                         // Number
  int64_t highest = 0;                        // Number
  std::span<const char* const> choices = {};  // Enum; Path: words taken as they are
  PathMust path = PathMust::File;             // Path; List when resolvePaths
  bool resolvePaths = false;                  // List: every item is a path that must exist
  bool emptyAllowed = false;                  // Path: "" stands for none
  size_t maxUnits = 0;                        // Message
  /// List: why one item (before it is resolved) cannot be taken, or "".
  std::string (*itemFault)(const std::string& item) = nullptr;
};

/// One key of the project file.
struct ProjectKey {
  const char* section;
  const char* name;
  /// A few words naming the setting, for a form.
  const char* label;
  /// One line on what it does and what it takes; "ostrelc init" writes it above the key.
  const char* help;
  KeyKind kind;
  KeyRule rule = {};
  /// Why a value its kind accepted cannot be taken, as the end of a message; "" when it can.
  std::string (*fault)(const KeyValue& value) = nullptr;
  /// Puts the checked value into the settings.
  void (*store)(KeyValue value, BuildSettings& settings);
  /// The value the settings and the project they were applied to give the key, in the style
  /// (see KeyStyle) it is written in.
  KeyValue (*load)(const BuildSettings& settings, const Project& project, KeyStyle style);
  /// Whether the resolved settings set the key; null: always. A key they leave unset (a value
  /// that comes from the JAR's manifest or the system) is written commented out, so that the
  /// settings read back are the settings written.
  bool (*given)(const BuildSettings& settings, const Project& project) = nullptr;
  /// The entry of the launcher's configuration table that the key fills as text (a second key
  /// for the same entry adds to the first); 0 for none.
  int entry = 0;
};

/// Every key, in the order a project file lists them, sections together.
std::span<const ProjectKey> ProjectKeys();

/// The value as the project file writes it ("true", "12", a TOML string, an array). Throws
/// ProjectFileError with the reason alone when a text cannot be written (it is not UTF-8).
std::string KeyValueText(const ProjectKey& key, const KeyValue& value);

/// Reads every key of a parsed project file, or of settings given on the command line, into the
/// settings. origin names the source in messages: the file as the user named it (withLines: its
/// line numbers are added), or the command line. folder is the full path relative paths start
/// from. names gives the name a key goes by in messages when that is not the key itself (the flag
/// that set it). Every text is checked for what it may hold (see SettingTextFault), and the
/// entries of the launcher's configuration table that these keys feed for whether the launcher
/// can carry them. Throws ProjectFileError at the first fault.
void ReadProjectKeys(const toml::table& root, const std::string& origin, bool withLines,
                     const std::string& folder, BuildSettings& settings,
                     const std::map<std::string, std::string>& names = {});

/// The settings as a project file. project is the project the settings were applied to (its
/// main class and class path are the resolved ones).
std::string WriteProjectKeys(const BuildSettings& settings, const Project& project, KeyStyle style);
