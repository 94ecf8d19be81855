// What the text of a setting may hold, and the conversions between the generator's UTF-8 texts
// and the launcher's UTF-16 ones. Every text a user gives (a project-file value, a flag) passes
// SettingTextFault before it becomes a setting; the script writer relies on nothing else.
#pragma once

#include <string>
#include <string_view>

/// The length of the well-formed UTF-8 sequence that starts at text[at] (1 for ASCII), or 0 when
/// none starts there. at must lie inside the text.
size_t Utf8SequenceLength(std::string_view text, size_t at);

/// True when the bytes are UTF-8 as the standard defines it: no overlong form, no surrogate code
/// point, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

/// What a setting's text is for.
enum class TextKind {
  /// Names, paths, classes, arguments, options: no control character has a meaning there.
  Plain,
  /// Texts a person reads (messages, version texts): tabs and line breaks are kept.
  Display,
};

/// Why the text cannot be a setting of this kind, as the end of a message ("must not hold ...");
/// empty when it can. A text must be valid UTF-8 and hold no zero character; a plain text holds no
/// control character at all (U+0001 to U+001F, U+007F to U+009F), a display text none but tab, line
/// feed and carriage return.
std::string SettingTextFault(std::string_view text, TextKind kind);

/// The UTF-16 form of valid UTF-8 text.
std::u16string Utf16Of(std::string_view text);
/// The UTF-8 form of UTF-16 text. A lone surrogate is written as the three bytes of its code point,
/// which is no valid UTF-8, so that IsValidUtf8 refuses the result rather than lose a unit.
std::string Utf8Of(std::u16string_view text);
