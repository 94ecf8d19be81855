// The keys of the project file: how each is read into the build settings and how it is written
// back, from one table, so that reading, "ostrelc init" and "--print-config" never disagree.
#pragma once

#include <toml++/toml.h>

#include <map>
#include <string>

#include "project/project_file.h"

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

/// How WriteProjectKeys writes a key.
enum class KeyStyle {
  /// Every key commented out with its value and a one-line explanation; only the JAR is set.
  Template,
  /// Every key set to its value: the resolved settings.
  Resolved,
};

/// The settings as a project file. project is the project the settings were applied to (its
/// main class and class path are the resolved ones).
std::string WriteProjectKeys(const BuildSettings& settings, const Project& project, KeyStyle style);
