// Text from files, names and manifests shown on a terminal or in a comment, harmlessly.
#pragma once

#include <string>

/// The text with every control character shown as "\x" and two upper-case hexadecimal digits, so
/// that it cannot move the cursor, clear the screen or retitle the terminal, nor end a comment
/// line. Besides the C0 controls and DEL this covers the C1 controls in their UTF-8 form (C2 80 to
/// C2 9F, shown as "\u0080" to "\u009F"), and every byte that is not part of well-formed UTF-8.
std::string Printable(const std::string& text);

/// Each line of the text as a TOML comment line ("# " and the printable line); no line break of
/// the text survives inside a comment.
std::string CommentLines(const std::string& text);
