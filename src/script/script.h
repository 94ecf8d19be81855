// The resource script's own forms: how a string, a version value, a message and the encoded main
// class are written. The script itself is written by the Project (Project::Generate and
// Project::WriteScript, in this folder), which uses these for every text it puts in.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

/// The text (UTF-8) as a resource-script string, quotes included, that the resource compiler
/// (reading UTF-8) stores as exactly this text: a quote and a backslash doubled, each control
/// character a three-digit octal escape, everything else as it is. Every string the script holds
/// is written this way. Throws RuntimeException when the text is not valid UTF-8.
std::string RcString(std::string_view text);

/// One version value line, nothing when the value is empty.
void WriteVersionValue(std::FILE* script, const char* name, const std::u16string& value);

/// One message line with an explicit zero code unit at the end.
void WriteMessageEntry(std::FILE* script, int id, const std::u16string& text);

/// The main class name encoded with the folder key: two upper-case hex digits per byte.
std::string EncodeFolderName(const std::string& text);
