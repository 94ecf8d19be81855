// The names a build gives its outputs after the JAR, by one rule for a file name's extension, so
// that the desktop app, ostrelc and the project file name a JAR's launcher alike.
#pragma once

#include <string>

/// The path without its file name's extension: the file name's last dot and what follows it. A dot
/// in a folder name, or a dot that begins the file name, starts no extension (".jar" keeps its
/// name, ".hidden.jar" loses ".jar"); a name ending in a dot loses that dot ("app." gives "app").
/// Letter case does not matter ("App.JAR" gives "App").
std::string WithoutExtension(const std::string& path);

/// The launcher's default file name: the JAR's file name without its extension, the suffix ("-x64"
/// names the 64-bit launcher), then ".exe".
std::string TargetExeName(const std::string& jarPath, const std::string& suffix = std::string());
